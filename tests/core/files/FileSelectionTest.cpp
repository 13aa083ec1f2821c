/*
 * Checks how a FileSelection moves through a selection session and how its select-all button
 * follows. A session opens with start() and the number of rows shown, rows then go in and out by
 * url, and updateAllButton() is given the row count before allButtonState() is read. The second
 * test feeds it rows cut down by filterRows(), as a search would.
 */
#include "core/files/FileSelection.h"

#include "core/files/FileOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

// Builds descriptors whose url is "/d/" plus the name, so "a" becomes "/d/a"; the tests select and
// compare by that url.
std::vector<FileDescriptor> rows(std::initializer_list<const char*> names) {
    std::vector<FileDescriptor> made;
    for (const auto* name : names) {
        made.push_back(FileDescriptor{.url = std::string("/d/") + name, .ext = "", .name = name});
    }
    return made;
}

TEST(FileSelectionTest, SelectingEveryRowOneByOneTurnsTheButtonToDeselectAll) {
    const auto shown = rows({"a", "b", "c"});
    FileSelection selection;
    // With no rows to choose from, start() refuses and selection mode stays off.
    EXPECT_FALSE(selection.start(0));
    EXPECT_FALSE(selection.isSelecting());
    ASSERT_TRUE(selection.start(shown.size()));
    EXPECT_EQ(selection.allButtonState(), AllButtonState::selectAll);
    EXPECT_FALSE(selection.toolbarEnabled());

    for (const auto& row : shown) {
        selection.select(row.url);
        selection.updateAllButton(shown.size());
    }
    EXPECT_EQ(selection.allButtonState(), AllButtonState::deselectAll);
    EXPECT_TRUE(selection.toolbarEnabled());
    selection.deselect(shown[1].url);
    EXPECT_TRUE(selection.updateAllButton(shown.size()));
    EXPECT_EQ(selection.allButtonState(), AllButtonState::selectAll);
    EXPECT_FALSE(selection.updateAllButton(shown.size())); // no change, no new button

    selection.deselectAll();
    EXPECT_FALSE(selection.toolbarEnabled());
    selection.stop();
    EXPECT_FALSE(selection.isSelecting());
    selection.select(shown[0].url); // outside selection mode nothing is selected
    EXPECT_TRUE(selection.selectedFileUrls().empty());
}

TEST(FileSelectionTest, SelectAllDuringASearchTakesOnlyTheRowsShown) {
    const auto listing = rows({"apple.txt", "banana.txt", "cherry.txt", "date.txt"});
    // "cherry.txt" has no "a" and drops out, leaving three of the four rows; the narrower "an"
    // further down matches banana alone.
    const auto shown = filterRows(listing, "a");
    ASSERT_EQ(shown.size(), 3u);
    FileSelection selection;
    ASSERT_TRUE(selection.start(shown.size()));
    selection.selectAll(shown);
    selection.updateAllButton(shown.size());
    EXPECT_EQ(selection.allButtonState(), AllButtonState::deselectAll);
    EXPECT_EQ(selection.selectedList(),
              (std::vector<std::filesystem::path>{"/d/apple.txt", "/d/banana.txt", "/d/date.txt"}));

    // A narrower search drops what it hides: a delete then never reaches an unseen item.
    selection.keepOnly(filterRows(listing, "an"));
    EXPECT_EQ(selection.selectedList(), (std::vector<std::filesystem::path>{"/d/banana.txt"}));
}

} // namespace
} // namespace vorn
