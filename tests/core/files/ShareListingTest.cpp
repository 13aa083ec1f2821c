/*
 * Checks that sortShareEntries, working in place, puts folders ahead of files.
 */
#include "core/files/ShareListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(ShareListingTest, FoldersFirstThenNamesInCollationOrder) {
    std::vector<ShareEntry> entries = {
        {.name = "b10.txt"}, {.name = "B2.txt"}, {.name = "zed", .isFolder = true},
        {.name = "a.txt"},   {.name = "b2.txt"}, {.name = "Alpha", .isFolder = true},
    };
    sortShareEntries(entries);
    std::vector<std::string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
    }
    // Digits compare by value, so b2 comes before b10; names differing just in case put the
    // lower-case one first.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "zed", "a.txt", "b2.txt", "B2.txt", "b10.txt"}));
}

} // namespace
} // namespace vorn
