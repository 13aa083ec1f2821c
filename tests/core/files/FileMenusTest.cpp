/*
 * Pins down which actions each file menu offers, in which order, for a given selection or row.
 * Most checks strip the entries to their actions and compare whole lists, so an extra, missing or
 * moved entry fails. Titles, icons and the destructive mark are spot-checked on single entries.
 * The paths are only names here: nothing is created on disk, so the menus have to decide from the
 * path alone.
 */
#include "core/files/FileMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using Actions = std::vector<FileAction>;
using enum FileAction;

// Keeps the order of the entries, so comparing the result checks position as well as presence.
Actions actionsOf(const std::vector<FileMenuEntry>& entries) {
    Actions actions;
    for (const auto& entry : entries) {
        actions.push_back(entry.action);
    }
    return actions;
}

TEST(FileMenusTest, SelectionMenuOffersTheExportsOnlyForMoviesAlone) {
    struct Case {
        std::vector<std::filesystem::path> selection;
        Actions expected;
    };
    // Both exports need every selected item to be a movie: the pair of "clip.mp4" and "song.mp3"
    // loses them, "clip.mp4" and "other.mov" keep them. The empty selection must be ruled out
    // separately, because "all are movies" is true of nothing at all.
    const Case cases[] = {
        {.selection = {}, .expected = {move, duplicate, addToZip, share}},
        {.selection = {"/d/clip.mp4", "/d/song.mp3"}, .expected = {move, duplicate, addToZip, share}},
        {.selection = {"/d/clip.mp4", "/d/other.mov"},
         .expected = {move, duplicate, addToZip, exportAudioM4a, exportAudioMp3, share}},
        {.selection = {"/d/Folder"}, .expected = {move, duplicate, addToZip, share}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(actionsOf(FileMenus::selectionMenu(item.selection)), item.expected);
    }
    EXPECT_EQ(FileMenus::selectionMenu({}).front(),
              (FileMenuEntry{.action = move, .title = "Move", .icon = "folder", .destructive = false}));
}

TEST(FileMenusTest, RowMenuOffersUnzipForZipsAndExportsForMovies) {
    struct Case {
        std::filesystem::path item;
        Actions expected;
    };
    // Among the archives only the zip gets unzip; rar and 7z get the same menu as a folder. Remove
    // closes every list.
    const Case cases[] = {
        {.item = "/d/a.zip", .expected = {move, duplicate, rename, addToZip, unzip, share, remove}},
        {.item = "/d/a.rar", .expected = {move, duplicate, rename, addToZip, share, remove}},
        {.item = "/d/a.7z", .expected = {move, duplicate, rename, addToZip, share, remove}},
        {.item = "/d/clip.mp4",
         .expected = {move, duplicate, rename, addToZip, exportAudioM4a, exportAudioMp3, share, remove}},
        {.item = "/d/Folder", .expected = {move, duplicate, rename, addToZip, share, remove}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(actionsOf(FileMenus::rowMenu(item.item, false)), item.expected) << item.item;
    }
    const auto menu = FileMenus::rowMenu("/d/a.zip", false);
    EXPECT_TRUE(menu.back().destructive);
    EXPECT_EQ(menu.back().icon, "trash");
    // During multiple selection a row offers neither a menu nor swipe actions.
    EXPECT_TRUE(FileMenus::rowMenu("/d/a.zip", true).empty());
    EXPECT_TRUE(FileMenus::swipeActions(true).empty());
    EXPECT_EQ(actionsOf(FileMenus::swipeActions(false)), (Actions{remove, rename}));
}

TEST(FileMenusTest, MoreMenuSortMenuAndWhatEndsSelection) {
    EXPECT_EQ(actionsOf(FileMenus::moreMenu()), (Actions{importFile, importPhoto, selectMultiple}));
    // These four end the selection as soon as they are chosen; share and addToZip, checked below,
    // do not.
    for (const auto action : {move, duplicate, exportAudioM4a, exportAudioMp3}) {
        EXPECT_TRUE(FileMenus::endsSelectionAtOnce(action));
    }
    EXPECT_FALSE(FileMenus::endsSelectionAtOnce(share));
    EXPECT_FALSE(FileMenus::endsSelectionAtOnce(addToZip));

    // The order in use is deliberately not the first entry, so a menu that always marked the first
    // would fail.
    const auto menu = FileMenus::sortMenu(OrderType::bySize, false);
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].title, "Order by name");
    EXPECT_EQ(menu[3].title, "Order by date");
    for (const auto& entry : menu) {
        // Exactly the entry in use is on, and it alone has an arrow; the others have an empty
        // icon.
        EXPECT_EQ(entry.isOn, entry.order == OrderType::bySize);
        EXPECT_EQ(entry.icon, entry.isOn ? "arrow.up" : "");
    }
    // The second argument picks the arrow: false gave "arrow.up" above, true gives "arrow.down".
    EXPECT_EQ(FileMenus::sortMenu(OrderType::byName, true)[0].icon, "arrow.down");
}

} // namespace
} // namespace vorn
