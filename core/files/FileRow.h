#pragma once

#include "core/files/FileDescriptor.h"
#include "core/files/FileOrder.h"

#include <string>
#include <string_view>

namespace vorn {

/// The icon a file manager row starts with (a thumbnail may replace it).
enum class FileIcon { folder, archive, music, movie, image, pdf, text };

/// The icon's image name: "Folder", "File.Archive", "File.Music", "File.Movie",
/// "File.Image", "File.Pdf", "File.Text".
[[nodiscard]] std::string_view fileIconName(FileIcon icon);

/// A row's layout values, in points.
struct FileRowLayout {
    int nameTop = 12;
    int iconPadding = 14;
    bool operator==(const FileRowLayout&) const = default;
};

/// What a file manager row shows, before any thumbnail. Pure; any thread.
struct FileRow {
    /// Every row is this many points high.
    static constexpr int HEIGHT = 60;
    /// The box a thumbnail is asked to fit; one wider than THUMBNAIL_WIDTH is not kept.
    static constexpr int THUMBNAIL_WIDTH = 42;
    static constexpr int THUMBNAIL_HEIGHT = 50;
    static constexpr FileRowLayout FOLDER_LAYOUT{22, 9};
    static constexpr FileRowLayout ICON_LAYOUT{12, 14};
    static constexpr FileRowLayout THUMBNAIL_LAYOUT{12, 9};

    FileIcon icon = FileIcon::text;
    /// Movies and images ask for a thumbnail of their content, with `icon` as the fallback.
    bool wantsThumbnail = false;
    /// The size, or while ordered by date the date; empty for a folder.
    std::string detail;
    FileRowLayout layout;

    /// The row of `file` under `order`.
    [[nodiscard]] static FileRow make(const FileDescriptor& file, OrderType order);
    /// The icon by the first rule that applies: folder, archive, audio, playlist ("m3u8" or
    /// "m3u", exact case: the movie icon without thumbnail), movie, image, PDF, text.
    [[nodiscard]] static FileIcon iconOf(const FileDescriptor& file, bool& wantsThumbnail);
    /// The detail line: "" for a folder; by date, the short US date and time in local time
    /// ("3/14/25, 9:26 PM"; "" without a date), whatever the user's language; otherwise the
    /// size in decimal units ("1.2 MB").
    [[nodiscard]] static std::string detailOf(const FileDescriptor& file, OrderType order);
    /// "3/14/25, 9:26 PM" for `date` in the local time zone.
    [[nodiscard]] static std::string shortDate(FileDescriptor::Date date);
    /// Whether a thumbnail `widthPoints` wide is shown (else the fallback icon stays).
    [[nodiscard]] static bool keepsThumbnail(double widthPoints) { return widthPoints <= THUMBNAIL_WIDTH; }
};

} // namespace vorn
