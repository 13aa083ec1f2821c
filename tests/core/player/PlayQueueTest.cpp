/*
 * Checks how a folder listing becomes a play queue, how a player steps through that queue, and how
 * the listing is read from disk. The ordering cases turn small tables of made-up items into
 * entries, build a queue around a current file, and compare the resulting names and start position
 * with fixed expectations. Shuffle is tested by properties and not by one exact order, with a
 * single seeded generator shared by two draws. The walking test replaces the disk with a
 * predicate, so only the last test creates real files.
 */
#include "core/player/PlayQueue.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

using namespace vorn;
using namespace std::chrono_literals;

namespace {

// Prefixes both the entries and the current file. The current file is passed as a full path, so
// the two must share this folder for it to be found in the listing.
const std::filesystem::path FOLDER = "/music";

struct Item {
    std::string name;
    bool isDirectory = false;
    // Zero also stands for a size that could not be read; see the "unread.mp3" item below.
    std::uint64_t size = 0;
    // Days after the clock's epoch. Left empty, the entry carries no modification date at all,
    // which is different from day 0.
    std::optional<int> day = std::nullopt;
};

// Keeps the items in the order given. Several cases depend on this, because they expect ties or an
// unknown ordering to leave the listing order alone.
std::vector<PlayQueueEntry> entriesOf(const std::vector<Item>& items) {
    std::vector<PlayQueueEntry> entries;
    for (const auto& item : items) {
        std::optional<std::chrono::system_clock::time_point> date;
        if (item.day) {
            date = std::chrono::system_clock::time_point() + std::chrono::days(*item.day);
        }
        entries.push_back(
            {.url = FOLDER / item.name, .isDirectory = item.isDirectory, .size = item.size, .modificationDate = date});
    }
    return entries;
}

// Reduces the queue to bare file names so that expectations stay short. The folder part is dropped
// and so is not checked here.
std::vector<std::string> namesOf(const PlayQueue& queue) {
    std::vector<std::string> names;
    for (const auto& item : queue.items) {
        names.push_back(item.filename().string());
    }
    return names;
}

// The cases fill this with designated initializers, which C++ requires in declaration order, so
// moving a member breaks the table below.
struct QueueCase {
    std::string label;
    std::vector<Item> listing;
    std::string current;
    PlayQueueOrder order;
    std::vector<std::string> expected;
    // Expected position of the current file in the queue, counted from 0. Empty means that the
    // current file has no place in it.
    std::optional<std::size_t> index = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// QueueCase. Failures then show the label instead of a raw dump of the bytes.
void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.label;
}

class PlayQueueOrderTest : public testing::TestWithParam<QueueCase> {};

TEST_P(PlayQueueOrderTest, ordersTheFolderAsTheFileManagerDoes) {
    const auto& c = GetParam();
    std::mt19937_64 random(7);
    const auto queue = makePlayQueue(entriesOf(c.listing), FOLDER / c.current, c.order, random);
    EXPECT_EQ(namesOf(queue), c.expected);
    // Both sides are optionals, so two empty values match, while an empty one never equals
    // position 0.
    EXPECT_EQ(queue.index, c.index);
}

// Only two of the four items can be queued: "c.txt" is not audio, and "d.mp3" is a folder despite
// its extension. Sorted by name, that leaves a, b, with "b.mp3" at position 1.
const std::vector<Item> MIXED{
    {.name = "b.mp3"}, {.name = "a.mp3"}, {.name = "c.txt"}, {.name = "d.mp3", .isDirectory = true}};
// "y.mp3" is listed before "w.mp3", against name order, to show that ties keep the listing order.
// Descending turns the types round to wav, mp3, m4a but still gives y before w, so simply
// reversing the ascending result would fail.
const std::vector<Item> TYPES{{.name = "x.wav"}, {.name = "y.mp3"}, {.name = "z.m4a"}, {.name = "w.mp3"}};
// Days 5, 3 and 5 sort ascending as d2, d1, d3. The undated u2 and u1 are listed in reverse to
// prove that they are sorted by name, and they stay last as u1, u2 in both directions.
const std::vector<Item> DATED{{.name = "u2.mp3"},
                              {.name = "d1.mp3", .day = 5},
                              {.name = "u1.mp3"},
                              {.name = "d2.mp3", .day = 3},
                              {.name = "d3.mp3", .day = 5}};
// The size of 0 takes part in the sort like any other: first when ascending (0, 10, 500, 900) and
// last when descending.
const std::vector<Item> SIZED{{.name = "big.mp3", .size = 900},
                              {.name = "small.mp3", .size = 10},
                              {.name = "unread.mp3", .size = 0},
                              {.name = "mid.mp3", .size = 500}};

// The labels become part of the test names, so each must be unique and use only letters, digits
// and underscores. The last two cases with "c.txt" as current differ on purpose: a sorted queue
// leaves it out and has no index, while a shuffled one puts it first at index 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayQueueOrderTest,
    testing::Values(QueueCase{.label = "nameAscendingSkipsFoldersAndOtherFiles",
                              .listing = MIXED,
                              .current = "b.mp3",
                              .order = {.ordering = 0, .ascending = true},
                              .expected = {"a.mp3", "b.mp3"},
                              .index = 1},
                    QueueCase{.label = "nameDescending",
                              .listing = MIXED,
                              .current = "b.mp3",
                              .order = {.ordering = 0, .ascending = false},
                              .expected = {"b.mp3", "a.mp3"},
                              .index = 0},
                    QueueCase{.label = "numbersInNamesByValue",
                              .listing = {{.name = "track10.mp3"}, {.name = "track9.mp3"}, {.name = "Track1.mp3"}},
                              .current = "track9.mp3",
                              .order = {.ordering = 0, .ascending = true},
                              .expected = {"Track1.mp3", "track9.mp3", "track10.mp3"},
                              .index = 1},
                    QueueCase{.label = "sizeAscendingUnreadableAsZero",
                              .listing = SIZED,
                              .current = "mid.mp3",
                              .order = {.ordering = 1, .ascending = true},
                              .expected = {"unread.mp3", "small.mp3", "mid.mp3", "big.mp3"},
                              .index = 2},
                    QueueCase{.label = "sizeDescending",
                              .listing = SIZED,
                              .current = "mid.mp3",
                              .order = {.ordering = 1, .ascending = false},
                              .expected = {"big.mp3", "mid.mp3", "small.mp3", "unread.mp3"},
                              .index = 1},
                    QueueCase{.label = "typeAscendingKeepsListingOrderWithinAType",
                              .listing = TYPES,
                              .current = "x.wav",
                              .order = {.ordering = 2, .ascending = true},
                              .expected = {"z.m4a", "y.mp3", "w.mp3", "x.wav"},
                              .index = 3},
                    QueueCase{.label = "typeDescending",
                              .listing = TYPES,
                              .current = "x.wav",
                              .order = {.ordering = 2, .ascending = false},
                              .expected = {"x.wav", "y.mp3", "w.mp3", "z.m4a"},
                              .index = 0},
                    QueueCase{.label = "dateAscendingUndatedLastByName",
                              .listing = DATED,
                              .current = "d1.mp3",
                              .order = {.ordering = 3, .ascending = true},
                              .expected = {"d2.mp3", "d1.mp3", "d3.mp3", "u1.mp3", "u2.mp3"},
                              .index = 1},
                    QueueCase{.label = "dateDescendingUndatedStillByNameAscending",
                              .listing = DATED,
                              .current = "d1.mp3",
                              .order = {.ordering = 3, .ascending = false},
                              .expected = {"d1.mp3", "d3.mp3", "d2.mp3", "u1.mp3", "u2.mp3"},
                              .index = 0},
                    QueueCase{.label = "unknownOrderingKeepsListingOrder",
                              .listing = TYPES,
                              .current = "w.mp3",
                              .order = {.ordering = 7, .ascending = true},
                              .expected = {"x.wav", "y.mp3", "z.m4a", "w.mp3"},
                              .index = 3},
                    // The current file is not audio: it has no position, so the next-walk starts at
                    // the first item instead of skipping it.
                    QueueCase{.label = "currentNotInQueueHasNoPosition",
                              .listing = MIXED,
                              .current = "c.txt",
                              .order = {.ordering = 0, .ascending = true},
                              .expected = {"a.mp3", "b.mp3"},
                              .index = std::nullopt},
                    QueueCase{.label = "emptyFolder",
                              .listing = {},
                              .current = "gone.mp3",
                              .order = {.ordering = 0, .ascending = true},
                              .expected = {},
                              .index = std::nullopt},
                    QueueCase{.label = "shuffleWithNonAudioCurrentStillPutsItFirst",
                              .listing = {{.name = "c.txt"}},
                              .current = "c.txt",
                              .order = {.ordering = 0, .ascending = true, .shuffle = true},
                              .expected = {"c.txt"},
                              .index = 0}),
    [](const auto& param) { return param.param.label; });

TEST(PlayQueueTest, shufflePutsTheCurrentFileFirstOnceAndMixesTheRest) {
    std::vector<Item> listing;
    for (int i = 0; i < 12; ++i) {
        listing.push_back({.name = "song" + std::to_string(i) + ".mp3"});
    }
    const PlayQueueOrder shuffle{.ordering = 0, .ascending = true, .shuffle = true};
    std::mt19937_64 random(42);
    const auto queue = makePlayQueue(entriesOf(listing), FOLDER / "song5.mp3", shuffle, random);
    const auto names = namesOf(queue);
    // Stops the test here on a wrong size, since front() on an empty vector is undefined.
    ASSERT_EQ(names.size(), 12U);
    EXPECT_EQ(names.front(), "song5.mp3");
    // Catches a current file that was put in front but also left in its old place.
    EXPECT_EQ(std::count(names.begin(), names.end(), "song5.mp3"), 1);
    EXPECT_EQ(std::set(names.begin(), names.end()).size(), 12U);
    EXPECT_EQ(queue.index, 0U);

    // Another draw of the same source gives another order, so the order is not fixed.
    const auto again = namesOf(makePlayQueue(entriesOf(listing), FOLDER / "song5.mp3", shuffle, random));
    // The second call goes on from the state the first left in the generator; a fresh one with
    // seed 42 would repeat the order. Only the 11 other songs move, giving 11! = 39,916,800
    // orders, so a chance match is very unlikely.
    EXPECT_NE(again, names);
    EXPECT_EQ(again.front(), "song5.mp3");
}

TEST(PlayQueueTest, walksSkipDeletedFilesAndNeverWrap) {
    const std::vector<std::filesystem::path> queue{"/q/0.mp3", "/q/1.mp3", "/q/2.mp3", "/q/3.mp3"};
    const std::set<std::filesystem::path> gone{"/q/1.mp3", "/q/3.mp3"};
    // Holds a reference to the set above, which must therefore outlive it.
    const FileExists exists = [&](const std::filesystem::path& file) { return !gone.contains(file); };
    struct WalkCase {
        std::optional<std::size_t> index = std::nullopt;
        std::optional<std::size_t> next = std::nullopt;
        std::optional<std::size_t> previous = std::nullopt;
    };
    // With 1 and 3 gone, going forward from 0 passes over 1 and lands on 2, while from 2 nothing
    // is left and the walk ends instead of returning to 0. Index 3 is itself deleted yet still
    // works as a starting point, going back to 2. With no index, forward starts at 0 and backward
    // finds nothing.
    for (const auto& c : {WalkCase{.index = 0, .next = 2, .previous = std::nullopt},
                          WalkCase{.index = 2, .next = std::nullopt, .previous = 0},
                          WalkCase{.index = 3, .next = std::nullopt, .previous = 2},
                          WalkCase{.index = std::nullopt, .next = 0, .previous = std::nullopt}}) {
        // Names the starting index in failure messages, as the four rounds share the same two
        // checks.
        SCOPED_TRACE(c.index ? std::to_string(*c.index) : "none");
        EXPECT_EQ(nextExistingPosition(queue, c.index, exists), c.next);
        EXPECT_EQ(previousExistingPosition(queue, c.index, exists), c.previous);
    }
}

TEST(PlayQueueTest, listsHiddenItemsWithTheirKindSizeAndDate) {
    test::TemporaryDirectory folder;
    test::writeFile(folder.path() / ".hidden.mp3", "12345");
    std::filesystem::create_directory(folder.path() / "sub.mp3");
    auto entries = listPlayQueueFolder(folder.path());
    // Directory iteration has no specified order. After sorting, "." comes before "s", so the
    // hidden file is entry 0 and the folder entry 1.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.url < b.url; });
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].url.filename(), ".hidden.mp3");
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_EQ(entries[0].size, 5U);
    EXPECT_TRUE(entries[0].modificationDate.has_value());
    EXPECT_TRUE(entries[1].isDirectory);
    // A folder that does not exist gives an empty list and not an exception.
    EXPECT_TRUE(listPlayQueueFolder(folder.path() / "missing").empty());
}

} // namespace
