/*
 * Chooses the viewer for a tapped file by its type and hands the file over through the callbacks
 * given at construction. openFile sends the analytics event first, then switches on what
 * fileViewer returns. previewKind answers a separate question, what the document preview can show,
 * and openFile does not call it; it is the one that may read the file's content, and only when the
 * type tests leave the matter open.
 */
#include "core/files/FileOpening.h"

#include "core/files/PlaylistFile.h"
#include "core/files/Utf8Text.h"
#include "core/foundation/FileName.h"
#include "core/foundation/TypeDatabase.h"
#include "core/foundation/UrlHelpers.h"

#include <fstream>
#include <string>

namespace vorn {
namespace {

constexpr std::size_t SNIFF_BYTES = 64 * 1024;

bool isPlaylist(const std::filesystem::path& file) {
    const auto extension = fileExtension(file);
    return extension == "m3u8" || extension == "m3u";
}

// Whether the first bytes of `file` read as UTF-8 text without NUL; a character cut at
// the end of the sample does not count against it.
bool looksLikeText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string head(SNIFF_BYTES, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than the sample leaves the rest of the buffer as zero bytes, which the search
    // for NUL below would find. Cutting to the count really read keeps a short text file from
    // being refused.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.find('\0') != std::string::npos) {
        return false;
    }
    // A full buffer alone does not mean a cut: a file of exactly 65536 bytes ends there, and peek
    // then reports the end. Only a file that goes on gets the tolerance below.
    const bool cut = head.size() == SNIFF_BYTES && in.peek() != std::char_traits<char>::eof();
    // A UTF-8 character has at most four bytes, so a cut leaves at most three bytes of an
    // unfinished one. If the sample ends after two bytes of a three-byte character, the try with
    // two bytes dropped passes. An uncut file gets one try, with nothing dropped.
    for (std::size_t dropped = 0; dropped <= (cut ? 3U : 0U) && dropped <= head.size(); ++dropped) {
        if (Utf8Text::isValid(std::string_view(head).substr(0, head.size() - dropped))) {
            return true;
        }
    }
    return false;
}

} // namespace

FileViewer fileViewer(const std::filesystem::path& file) {
    const bool audio = isAudio(file);
    if (!isMovie(file) && !isPlaylist(file) && !audio) {
        return FileViewer::preview;
    }
    if (audio) {
        return FileViewer::musicPlayer;
    }
    return isPlaylist(file) ? FileViewer::playlist : FileViewer::videoPlayer;
}

PreviewKind previewKind(const std::filesystem::path& file) {
    if (isPDF(file)) {
        return PreviewKind::pdf;
    }
    if (isImage(file)) {
        return PreviewKind::image;
    }
    if (conformsToType(file, UniformType::text)) {
        return PreviewKind::text;
    }
    const bool known = TypeDatabase::typeForExtension(fileExtension(file)).has_value();
    // The file is read only when its extension has no known type; a known type that is not text
    // gives none without opening it.
    return !known && looksLikeText(file) ? PreviewKind::text : PreviewKind::none;
}

FileOpening::FileOpening(Analytics& analytics, Viewers viewers)
    : m_analytics(analytics), m_viewers(std::move(viewers)) {}

void FileOpening::openFile(const std::filesystem::path& file) {
    m_analytics.track("File Previewed", {{"extension", std::string(FileName::extension(file.filename().string()))}});
    switch (fileViewer(file)) {
    case FileViewer::preview:
        m_viewers.preview(file);
        return;
    case FileViewer::musicPlayer:
        m_viewers.musicPlayer(file);
        return;
    case FileViewer::playlist:
        // A playlist without a stream opens no viewer, though the event above has already been
        // sent.
        if (const auto stream = playlistStreamUrl(file)) {
            m_viewers.videoPlayer(*stream);
        }
        return;
    case FileViewer::videoPlayer:
        m_viewers.videoPlayer(Url::fileUrl(file));
        return;
    }
}

} // namespace vorn
