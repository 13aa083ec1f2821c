#pragma once

#include "core/foundation/Url.h"
#include "core/services/Analytics.h"

#include <filesystem>
#include <functional>

namespace vorn {

/// Which viewer a tapped file opens in.
enum class FileViewer {
    /// The document preview (PDF, image, text, or "No preview").
    preview,
    /// The music player, with the folder's audio as its queue.
    musicPlayer,
    /// A playlist file: the video player on the stream it names, if any.
    playlist,
    /// The video player on the file.
    videoPlayer,
};

/// What the document preview shows for a file.
enum class PreviewKind { pdf, image, text, none };

/// The viewer for `file`, by these tests in order: neither movie, playlist nor audio gives
/// the preview; audio the music player (also a file that is both audio and a movie); a
/// playlist ("m3u8" or "m3u", case-sensitive) the playlist rule; else the video player.
/// Any thread.
[[nodiscard]] FileViewer fileViewer(const std::filesystem::path& file);

/// What the preview shows: a PDF, an image, text (a type that conforms to text, or a type
/// the type database does not know whose first 64 KiB are UTF-8 without NUL), or nothing.
/// Reads at most 64 KiB. Any thread; blocking file read.
[[nodiscard]] PreviewKind previewKind(const std::filesystem::path& file);

/// Opens tapped files: sends "File Previewed" with the file's extension and hands the file
/// to the viewer `fileViewer` chose. Main queue.
class FileOpening {
public:
    struct Viewers {
        std::function<void(const std::filesystem::path& file)> preview;
        std::function<void(const std::filesystem::path& file)> musicPlayer;
        /// A movie file's URL, or the http(s) stream a playlist names.
        std::function<void(const Url& url)> videoPlayer;
    };

    FileOpening(Analytics& analytics, Viewers viewers);

    void openFile(const std::filesystem::path& file);

private:
    Analytics& m_analytics;
    Viewers m_viewers;
};

} // namespace vorn
