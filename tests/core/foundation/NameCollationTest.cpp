/*
 * Checks that the name comparison gives the order a person expects in a file list: digit runs
 * compare by value, accents count, and letter case matters only between otherwise equal names. One
 * table feeds both entry points, the collation object and the free function, so the two have to
 * agree. The second test sorts the same names on two threads at once and expects the same result
 * from both.
 */
#include "core/foundation/NameCollation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

TEST(NameCollationTest, OrdersNamesAsFileManagersDo) {
    struct Case {
        std::string_view a;
        std::string_view b;
        std::weak_ordering order;
    };
    const Case cases[] = {
        {.a = "a9.txt", .b = "a10.txt", .order = std::weak_ordering::less},
        {.a = "file2", .b = "file10", .order = std::weak_ordering::less},
        // Leading zeros do not count: the value does.
        {.a = "007", .b = "7", .order = std::weak_ordering::equivalent},
        {.a = "alpha.txt", .b = "Beta.txt", .order = std::weak_ordering::less},
        {.a = "Zeta", .b = "alpha", .order = std::weak_ordering::greater},
        // Case only breaks a tie: lower case first, and never equal.
        {.a = "a", .b = "A", .order = std::weak_ordering::less},
        {.a = "A", .b = "b", .order = std::weak_ordering::less},
        {.a = "\xC3\xA9t\xC3\xA9", .b = "ete", .order = std::weak_ordering::greater},
        {.a = "\xC3\xA9t\xC3\xA9", .b = "f", .order = std::weak_ordering::less},
        // Composed and decomposed spellings of one name are the same name.
        {.a = "\xC3\xA9", .b = "e\xCC\x81", .order = std::weak_ordering::equivalent},
        {.a = "same", .b = "same", .order = std::weak_ordering::equivalent},
        // Bad bytes compare as a replacement character and do not stop the comparison.
        {.a = "x\xFF"
              "1",
         .b = "x\xFF"
              "2",
         .order = std::weak_ordering::less},
    };
    const NameCollation collation;
    for (const auto& item : cases) {
        EXPECT_EQ(collation.compare(item.a, item.b), item.order) << item.a << " / " << item.b;
        // Swapping the arguments must mirror the result. Comparing literal 0 with an ordering
        // reverses it, so less becomes greater, while equivalent stays as it is.
        EXPECT_EQ(localizedStandardCompare(item.b, item.a), 0 <=> item.order) << item.b << " / " << item.a;
    }
}

TEST(NameCollationTest, EachThreadGetsItsOwnCollation) {
    std::vector<std::string> names;
    // Built from 300 down to 1, so the input starts in the opposite order to the expected one.
    for (int i = 300; i > 0; --i) {
        names.push_back("Track " + std::to_string(i) + ".mp3");
    }
    auto sortedOn = [&] {
        auto copy = names;
        std::sort(copy.begin(), copy.end(),
                  [](const std::string& a, const std::string& b) { return localizedStandardCompare(a, b) < 0; });
        return copy;
    };
    std::vector<std::string> first;
    std::vector<std::string> second;
    // Both threads only read the shared names and each writes its own result vector, so no lock is
    // needed as long as both are joined before the results are read.
    std::thread one([&] { first = sortedOn(); });
    std::thread two([&] { second = sortedOn(); });
    one.join();
    two.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.front(), "Track 1.mp3");
    // Plain byte order would put "Track 99.mp3" last, because '9' sorts after '3'.
    EXPECT_EQ(first.back(), "Track 300.mp3");
}

} // namespace
} // namespace vorn
