/*
 * Checks what a row in the file list displays: its icon, whether it wants a thumbnail, its detail
 * text and its layout. Rows are made from hand-built descriptors and the order in use, because
 * that order decides whether the detail shows a size or a date. The date test changes the time
 * zone and locale of the whole process to show that only the former affects the text.
 */
#include "core/files/FileRow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

namespace vorn {
namespace {

using namespace std::chrono_literals;

// The extension is left empty even for names that have one, so the icons expected below have to
// come from the name or the path.
FileDescriptor file(std::string name, std::uint64_t size = 0) {
    return FileDescriptor{.url = "/d/" + name, .ext = "", .name = name, .size = size, .isFolder = false};
}

TEST(FileRowTest, IconsByTheFirstRuleThatApplies) {
    struct Case {
        std::string name;
        FileIcon icon;
        bool wantsThumbnail;
    };
    // A playlist shares the movie icon but wants no thumbnail; only the real movie and the image
    // do. Names without an extension fall back to text.
    const Case cases[] = {
        {.name = "a.zip", .icon = FileIcon::archive, .wantsThumbnail = false},
        {.name = "a.rar", .icon = FileIcon::archive, .wantsThumbnail = false},
        {.name = "a.tar.xz", .icon = FileIcon::archive, .wantsThumbnail = false},
        {.name = "song.mp3", .icon = FileIcon::music, .wantsThumbnail = false},
        {.name = "live.m3u8", .icon = FileIcon::movie, .wantsThumbnail = false},
        {.name = "list.m3u", .icon = FileIcon::movie, .wantsThumbnail = false},
        {.name = "clip.mp4", .icon = FileIcon::movie, .wantsThumbnail = true},
        {.name = "photo.JPG", .icon = FileIcon::image, .wantsThumbnail = true},
        {.name = "paper.pdf", .icon = FileIcon::pdf, .wantsThumbnail = false},
        {.name = "notes", .icon = FileIcon::text, .wantsThumbnail = false},
        {.name = ".bashrc", .icon = FileIcon::text, .wantsThumbnail = false},
    };
    // Every file starts with the icon layout, even one that wants a thumbnail.
    for (const auto& item : cases) {
        const auto row = FileRow::make(file(item.name), OrderType::byName);
        EXPECT_EQ(row.icon, item.icon) << item.name;
        EXPECT_EQ(row.wantsThumbnail, item.wantsThumbnail) << item.name;
        EXPECT_EQ(row.layout, FileRow::ICON_LAYOUT) << item.name;
    }
    // The name would match the archive rule, so this shows that being a folder is tested first.
    // The detail stays empty in both orders.
    FileDescriptor folder{.url = "/d/Pics.zip", .ext = "", .name = "Pics.zip", .size = 0, .isFolder = true};
    for (const auto order : {OrderType::byName, OrderType::byDate}) {
        const auto row = FileRow::make(folder, order);
        EXPECT_EQ(row.icon, FileIcon::folder);
        EXPECT_EQ(row.detail, "");
        EXPECT_EQ(row.layout, FileRow::FOLDER_LAYOUT);
    }
    EXPECT_EQ(fileIconName(FileIcon::pdf), "File.Pdf");
    EXPECT_EQ(fileIconName(FileIcon::folder), "Folder");
}

TEST(FileRowTest, DetailIsTheSizeOrByDateAUsDateWhateverTheLanguage) {
    ::setenv("TZ", "America/New_York", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::tzset();
    // The empty name takes the locale from the variables set above, so it has to come after them.
    // A formatter that followed the locale could then give a German date.
    std::setlocale(LC_ALL, "");
    // 2025-03-15 01:26 UTC is 9:26 PM on the 14th in New York.
    const auto date = std::chrono::sys_days{std::chrono::year{2025} / 3 / 15} + 1h + 26min;
    auto dated = file("a.txt", 1'234'567);
    dated.modified = date;
    EXPECT_EQ(FileRow::make(dated, OrderType::byDate).detail, "3/14/25, 9:26 PM");
    // The same dated row shows its size as soon as the order is not by date.
    EXPECT_EQ(FileRow::make(dated, OrderType::bySize).detail, "1.2 MB");
    // The offset follows the season: in July 16:05 UTC is 12:05 PM, four hours behind, while in
    // January 5:00 UTC is midnight, five hours behind. Noon and midnight both have to print as 12,
    // never as 0.
    EXPECT_EQ(FileRow::shortDate(std::chrono::sys_days{std::chrono::year{2024} / 7 / 1} + 16h + 5min),
              "7/1/24, 12:05 PM");
    EXPECT_EQ(FileRow::shortDate(std::chrono::sys_days{std::chrono::year{2024} / 1 / 9} + 5h), "1/9/24, 12:00 AM");
    // Without a date the detail is empty and does not fall back to the size.
    EXPECT_EQ(FileRow::make(file("undated.txt"), OrderType::byDate).detail, "");
    // The locale belongs to the process, so it is put back for later tests.
    std::setlocale(LC_ALL, "C");
}

TEST(FileRowTest, AThumbnailIsKeptUpToFortyTwoPointsWide) {
    // The bound is inclusive and compared with its fraction: 42 is kept, while 42.5 is not, as
    // rounding down to 42 would wrongly allow.
    EXPECT_TRUE(FileRow::keepsThumbnail(42));
    EXPECT_TRUE(FileRow::keepsThumbnail(21.5));
    EXPECT_FALSE(FileRow::keepsThumbnail(43));
    EXPECT_FALSE(FileRow::keepsThumbnail(42.5));
    EXPECT_EQ(FileRow::THUMBNAIL_LAYOUT, (FileRowLayout{.nameTop = 12, .iconPadding = 9}));
}

} // namespace
} // namespace vorn
