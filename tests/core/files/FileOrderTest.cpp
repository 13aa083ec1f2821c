/*
 * Sorts and searches one shared listing and compares the resulting names. The listing mixes
 * folders, equal sizes, equal extensions, missing dates and names that differ only in case, so
 * each order has ties to settle. Every order is run in both directions, and the pairwise
 * comparator is held to the same result as the full sort. The search test then checks that
 * filtering sorted rows matches building the sections from scratch.
 */
#include "core/files/FileOrder.h"

#include "core/foundation/NameCollation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// A fixed start 18,250 days after the clock's epoch. Only the distance between dates matters, so
// leap days can be ignored.
const auto EPOCH = std::chrono::system_clock::time_point{} + 24h * 365 * 50;

// Folders here are undated and of size 0, so only their names can order them.
FileDescriptor folder(std::string name) {
    return FileDescriptor{.url = "/d/" + name, .ext = "", .name = name, .size = 0, .isFolder = true, .modified = {}};
}

// Leaving out the day gives an undated file. The extension follows the last dot unless that dot
// comes first: file("b.txt", 10, 3) gets "txt" and a date three days after EPOCH.
FileDescriptor file(std::string name, std::uint64_t size = 0, std::optional<int> day = std::nullopt) {
    std::optional<FileDescriptor::Date> modified;
    if (day) {
        modified = EPOCH + 24h * *day;
    }
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
    return FileDescriptor{
        .url = "/d/" + name, .ext = ext, .name = name, .size = size, .isFolder = false, .modified = modified};
}

Names names(const std::vector<FileDescriptor>& rows) {
    Names found;
    for (const auto& row : rows) {
        found.push_back(row.name);
    }
    return found;
}

// A listing in the file system's order, with ties of every kind.
const std::vector<FileDescriptor> LISTING = {
    file("b.txt", 10, 3), file("a10.txt", 5, 1), folder("beta"),       file("a9.txt", 20), file("c.pdf", 10, 2),
    folder("Zeta"),       file("A9.txt", 7),     file("d.txt", 20, 2), folder("alpha"),    file("e.pdf", 1),
};

// Descending is not simply ascending read backwards: outside the order by name, folders stay in
// ascending order and ties keep their listing order.
TEST(FileOrderTest, EachOrderAndDirectionKeepsFoldersFirstAndTiesInListingOrder) {
    struct Case {
        OrderType order;
        bool ascending;
        Names expected;
    };
    // Digits compare as numbers, so "a9.txt" precedes "a10.txt". By size descending, the files run
    // 20 (a9.txt, d.txt), 10 (b.txt, c.pdf), 7, 5, 1, and each equal pair stays as listed. A sort
    // that is not stable, or one that reverses the finished list, would swap them. By name
    // descending, the folders do turn round as well.
    const Case cases[] = {
        {.order = OrderType::byName,
         .ascending = true,
         .expected = {"alpha", "beta", "Zeta", "a9.txt", "A9.txt", "a10.txt", "b.txt", "c.pdf", "d.txt", "e.pdf"}},
        {.order = OrderType::byName,
         .ascending = false,
         .expected = {"Zeta", "beta", "alpha", "e.pdf", "d.txt", "c.pdf", "b.txt", "a10.txt", "A9.txt", "a9.txt"}},
        // Folders by name ascending in every other order; equal sizes keep listing order.
        {.order = OrderType::bySize,
         .ascending = true,
         .expected = {"alpha", "beta", "Zeta", "e.pdf", "a10.txt", "A9.txt", "b.txt", "c.pdf", "a9.txt", "d.txt"}},
        {.order = OrderType::bySize,
         .ascending = false,
         .expected = {"alpha", "beta", "Zeta", "a9.txt", "d.txt", "b.txt", "c.pdf", "A9.txt", "a10.txt", "e.pdf"}},
        // Same extensions keep listing order, in both directions.
        {.order = OrderType::byType,
         .ascending = true,
         .expected = {"alpha", "beta", "Zeta", "c.pdf", "e.pdf", "b.txt", "a10.txt", "a9.txt", "A9.txt", "d.txt"}},
        {.order = OrderType::byType,
         .ascending = false,
         .expected = {"alpha", "beta", "Zeta", "b.txt", "a10.txt", "a9.txt", "A9.txt", "d.txt", "c.pdf", "e.pdf"}},
        // Undated files last in both directions, by name ascending among themselves.
        {.order = OrderType::byDate,
         .ascending = true,
         .expected = {"alpha", "beta", "Zeta", "a10.txt", "c.pdf", "d.txt", "b.txt", "a9.txt", "A9.txt", "e.pdf"}},
        {.order = OrderType::byDate,
         .ascending = false,
         .expected = {"alpha", "beta", "Zeta", "b.txt", "c.pdf", "d.txt", "a10.txt", "a9.txt", "A9.txt", "e.pdf"}},
    };
    // Built once and reused, since it does not depend on the order under test.
    const NameCollation collation;
    for (const auto& item : cases) {
        const auto sorted = sortRows(LISTING, item.order, item.ascending);
        EXPECT_EQ(names(sorted), item.expected) << orderName(item.order) << (item.ascending ? " up" : " down");
        // The comparator on two rows agrees with the sort over collation keys.
        for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
            // Asks that the later row not come before the earlier one, instead of the reverse,
            // because for ties neither comes first. Writing i + 1 < size avoids the wrap-around
            // that size - 1 would cause on an empty list.
            EXPECT_FALSE(comesBefore(sorted[i + 1], sorted[i], item.order, item.ascending, collation))
                << sorted[i + 1].name << " before " << sorted[i].name;
        }
        // By name alone "alpha.txt" would win over "Zeta", so only the rule that folders come
        // first can give this answer, in every order and direction.
        EXPECT_TRUE(comesBefore(folder("Zeta"), file("alpha.txt"), item.order, item.ascending, collation));
        EXPECT_FALSE(comesBefore(file("alpha.txt"), folder("Zeta"), item.order, item.ascending, collation));
    }
}

TEST(FileOrderTest, SearchKeepsNamesHoldingTheTextWhateverTheCase) {
    struct Case {
        std::string search;
        Names expected;
    };
    // An empty search keeps everything. The text may sit anywhere in the name, so "PDF" finds
    // files by their ending, and folders are searched like files.
    const Case cases[] = {
        {.search = "",
         .expected = {"alpha", "beta", "Zeta", "a9.txt", "A9.txt", "a10.txt", "b.txt", "c.pdf", "d.txt", "e.pdf"}},
        {.search = "PDF", .expected = {"c.pdf", "e.pdf"}},
        {.search = "a9", .expected = {"a9.txt", "A9.txt"}},
        {.search = "ZETA", .expected = {"Zeta"}},
        {.search = "nothing", .expected = {}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(names(makeSections(LISTING, OrderType::byName, true, item.search).items), item.expected)
            << item.search;
        // A keystroke filters the rows already sorted: the same rows in the same order.
        EXPECT_EQ(names(filterRows(sortRows(LISTING, OrderType::byName, true), item.search)), item.expected);
    }
}

TEST(FileOrderTest, StoredNumbersAndEventNames) {
    // Numbers outside the known orders give no value, so a caller can fall back instead of using
    // an invalid order.
    EXPECT_EQ(orderFromNumber(3), OrderType::byDate);
    EXPECT_EQ(orderFromNumber(0), OrderType::byName);
    EXPECT_EQ(orderFromNumber(7), std::nullopt);
    EXPECT_EQ(orderFromNumber(-1), std::nullopt);
    EXPECT_EQ(orderName(OrderType::bySize), "bySize");
    EXPECT_EQ(orderName(OrderType::byType), "byType");
}

} // namespace
} // namespace vorn
