/*
 * Reads title and artist through FFmpeg and fills the gaps for display. readSongTags leaves a
 * missing tag as none, and songMetaData puts the file name or the unknown-artist text in its
 * place.
 */
#include "core/player/SongMetaData.h"

#include "core/foundation/Localized.h"
#include "core/foundation/UrlHelpers.h"
#include "core/player/FfmpegSupport.h"

namespace vorn {
namespace {

// An empty value counts as missing, so that the next fallback gets its turn. With no flags set,
// FFmpeg ignores the case of the key.
std::optional<std::string> tag(const AVDictionary* dictionary, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(dictionary, key, nullptr, 0);
    if (entry == nullptr || entry->value == nullptr || *entry->value == '\0') {
        return std::nullopt;
    }
    return std::string(entry->value);
}

} // namespace

SongTags readSongTags(const std::filesystem::path& file) {
    auto input = ffmpeg::openInput(file);
    if (!input) {
        return {};
    }
    const AVDictionary* container = (*input)->metadata;
    const AVDictionary* stream = nullptr;
    for (unsigned index = 0; index < (*input)->nb_streams; ++index) {
        if ((*input)->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            stream = (*input)->streams[index]->metadata;
            break;
        }
    }
    SongTags tags;
    // Each field falls back on its own: a title from the container can go with an artist from the
    // audio stream.
    for (const auto& [field, key] : {std::pair{&SongTags::title, "title"}, std::pair{&SongTags::artist, "artist"}}) {
        tags.*field = tag(container, key);
        if (!(tags.*field) && stream != nullptr) {
            tags.*field = tag(stream, key);
        }
    }
    return tags;
}

SongMetaData songMetaData(const std::filesystem::path& file, const SongTags& tags) {
    return {.title = tags.title.value_or(fileBaseName(file)),
            .artist = tags.artist.value_or(Localized::unknownArtist())};
}

} // namespace vorn
