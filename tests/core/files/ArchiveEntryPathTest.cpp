/*
 * Runs archiveEntryPath over a table of stored names and checks that each gives either a cleaned
 * relative path or no path.
 */
#include "core/files/ArchiveEntryPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorn {
namespace {

TEST(ArchiveEntryPath, KeepsInsideNamesAndSkipsEveryWayOut) {
    struct Case {
        std::string stored;
        std::optional<std::string> expected;
    };
    // Each control character, invalid byte or direction mark becomes one underscore, so newline,
    // tab and 0x7f give three in all. Backslashes count as separators before the climbing check,
    // and "a/.." is refused although it would only lead back to the start. A component may have
    // 255 bytes but not 256. The literal after \xff is split because the b would otherwise be read
    // as another hex digit.
    const Case cases[] = {
        {.stored = "a/b/c.txt", .expected = "a/b/c.txt"},
        {.stored = "folder/", .expected = "folder"},
        {.stored = "./a//b/./c", .expected = "a/b/c"},
        {.stored = "win\\dir\\file.txt", .expected = "win/dir/file.txt"},
        {.stored = ".hidden", .expected = ".hidden"},
        {.stored = "caf\xc3\xa9/\xe6\x97\xa5.txt", .expected = "caf\xc3\xa9/\xe6\x97\xa5.txt"},
        {.stored = "bad\xff"
                   "byte",
         .expected = "bad_byte"},
        {.stored = "line\nbreak\t\x7f", .expected = "line_break__"},
        {.stored = "invoice\u202Efdp.exe", .expected = "invoice_fdp.exe"},
        {.stored = "in\u2067side/na\u202Ame", .expected = "in_side/na_me"},
        {.stored = "a..b/..c", .expected = "a..b/..c"},
        {.stored = "../x", .expected = std::nullopt},
        {.stored = "a/../../x", .expected = std::nullopt},
        {.stored = "a\\..\\..\\x", .expected = std::nullopt},
        {.stored = "a/..", .expected = std::nullopt},
        {.stored = "/abs", .expected = std::nullopt},
        {.stored = "\\abs", .expected = std::nullopt},
        {.stored = "C:x", .expected = std::nullopt},
        {.stored = "c:\\windows\\x", .expected = std::nullopt},
        {.stored = "", .expected = std::nullopt},
        {.stored = "./", .expected = std::nullopt},
        {.stored = std::string(256, 'n'), .expected = std::nullopt},
        {.stored = "d/" + std::string(255, 'n'), .expected = "d/" + std::string(255, 'n')},
    };
    for (const auto& c : cases) {
        const auto path = archiveEntryPath(c.stored);
        if (c.expected) {
            // The assertion ends the test here, since the next lines dereference the path.
            ASSERT_TRUE(path) << c.stored;
            EXPECT_EQ(path->generic_string(), *c.expected) << c.stored;
            EXPECT_TRUE(path->is_relative()) << c.stored;
        } else {
            // The message is evaluated only on failure, when a path exists to print.
            EXPECT_FALSE(path) << c.stored << " gave " << path->generic_string();
        }
    }
}

} // namespace
} // namespace vorn
