#include "core/foundation/FileName.h"
#include <gtest/gtest.h>

#include <string>

namespace vorn {
namespace {

std::string times(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

TEST(FileNameTest, ShortenedNamesKeepTheirExtensionAndWholeCharacters) {
    struct Case {
        std::string name;
        std::size_t maxBytes;
        std::string shortened;
    };
    const Case cases[] = {
        {.name = "report.pdf", .maxBytes = 10, .shortened = "report.pdf"},
        {.name = "report.pdf", .maxBytes = 8, .shortened = "repo.pdf"},
        {.name = times("a", 300) + ".tar.gz", .maxBytes = 200, .shortened = times("a", 197) + ".gz"},
        // Two-byte letters: the cut never splits one.
        {.name = times("\xC3\xA9", 130) + ".bin", .maxBytes = 200, .shortened = times("\xC3\xA9", 98) + ".bin"},
        // "e" with a combining accent is one character of three bytes: it stays whole.
        {.name = times("e\xCC\x81", 100) + ".bin", .maxBytes = 200, .shortened = times("e\xCC\x81", 65) + ".bin"},
        {.name = times("b", 300), .maxBytes = 200, .shortened = times("b", 200)},
        // An extension that leaves no room is cut with the rest.
        {.name = "a." + times("x", 300), .maxBytes = 200, .shortened = "a." + times("x", 198)},
        // Bytes that are not UTF-8 count one each.
        {.name = times("\xFF", 300) + ".bin", .maxBytes = 200, .shortened = times("\xFF", 196) + ".bin"},
    };
    for (const auto& row : cases) {
        const auto shortened = FileName::shortenedName(row.name, row.maxBytes);
        EXPECT_EQ(shortened, row.shortened) << row.name.size() << " bytes to " << row.maxBytes;
        EXPECT_LE(shortened.size(), row.maxBytes);
    }
}

} // namespace
} // namespace vorn
