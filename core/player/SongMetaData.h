#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vorn {

/// What the player screen and the now-playing information show of a file.
struct SongMetaData {
    std::string title;
    std::string artist;

    friend bool operator==(const SongMetaData&, const SongMetaData&) = default;
};

/// The tags of a file, each none when the file does not hold it.
struct SongTags {
    std::optional<std::string> title;
    std::optional<std::string> artist;
};

/// The "title" and "artist" tags of `file`: the container's, else those of its first
/// audio stream (Ogg and Opus keep them there). Nothing for a file that cannot be read.
/// Reads the file's head on the calling thread; any thread.
[[nodiscard]] SongTags readSongTags(const std::filesystem::path& file);

/// The metadata shown for `file` with `tags`: the title tag, else the file name without
/// its extension; the artist tag, else "Unknown Artist".
[[nodiscard]] SongMetaData songMetaData(const std::filesystem::path& file, const SongTags& tags);

} // namespace vorn
