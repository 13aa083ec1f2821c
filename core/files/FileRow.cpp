/*
 * Turns a file descriptor into what its row displays: an icon, whether a thumbnail is wanted, a
 * detail text and a layout. make combines the helpers; the icon depends on the file alone, while
 * the detail also depends on the current order, showing the date when sorted by date and the size
 * otherwise.
 */
#include "core/files/FileRow.h"

#include "core/foundation/ByteCountFormatter.h"
#include "core/foundation/UrlHelpers.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>

namespace vorn {

std::string_view fileIconName(FileIcon icon) {
    switch (icon) {
    case FileIcon::folder:
        return "Folder";
    case FileIcon::archive:
        return "File.Archive";
    case FileIcon::music:
        return "File.Music";
    case FileIcon::movie:
        return "File.Movie";
    case FileIcon::image:
        return "File.Image";
    case FileIcon::pdf:
        return "File.Pdf";
    case FileIcon::text:
        return "File.Text";
    }
    return "File.Text";
}

// The first test that matches wins, so a file that is both audio and movie gets the music icon and
// no thumbnail. The flag is cleared at the start, so each early return leaves it false unless its
// branch sets it.
FileIcon FileRow::iconOf(const FileDescriptor& file, bool& wantsThumbnail) {
    wantsThumbnail = false;
    if (file.isFolder) {
        return FileIcon::folder;
    }
    if (isArchive(file.url)) {
        return FileIcon::archive;
    }
    if (isAudio(file.url)) {
        return FileIcon::music;
    }
    const auto extension = fileExtension(file.url);
    // Tested ahead of isMovie so that a playlist gets the movie icon without asking for a
    // thumbnail.
    if (extension == "m3u8" || extension == "m3u") {
        return FileIcon::movie;
    }
    if (isMovie(file.url)) {
        wantsThumbnail = true;
        return FileIcon::movie;
    }
    if (isImage(file.url)) {
        wantsThumbnail = true;
        return FileIcon::image;
    }
    if (isPDF(file.url)) {
        return FileIcon::pdf;
    }
    return FileIcon::text;
}

std::string FileRow::shortDate(FileDescriptor::Date date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    // The conversion fails when the year does not fit the struct; the text is then empty.
    if (::localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    // Written out by hand: the US short style is fixed here, whatever the process locale,
    // and with a plain space before AM/PM.
    const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    char text[40];
    // tm_mon counts from 0 and tm_year from 1900: month 2, day 5, year 124, hour 0 and minute 7
    // give "3/5/24, 12:07 AM".
    std::snprintf(text, sizeof text, "%d/%d/%02d, %d:%02d %s", local.tm_mon + 1, local.tm_mday,
                  (local.tm_year + 1900) % 100, hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

std::string FileRow::detailOf(const FileDescriptor& file, OrderType order) {
    if (file.isFolder) {
        return {};
    }
    if (order == OrderType::byDate) {
        return file.modified ? shortDate(*file.modified) : std::string();
    }
    // The formatter is given a signed count, so a size above the largest signed value is capped
    // there; a plain cast would turn it negative.
    const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return ByteCountFormatter::fileString(static_cast<std::int64_t>(std::min(file.size, largest)));
}

FileRow FileRow::make(const FileDescriptor& file, OrderType order) {
    FileRow row;
    row.icon = iconOf(file, row.wantsThumbnail);
    row.detail = detailOf(file, order);
    row.layout = file.isFolder ? FOLDER_LAYOUT : ICON_LAYOUT;
    return row;
}

} // namespace vorn
