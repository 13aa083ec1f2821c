/*
 * Writes small playlists to a temporary folder and checks which stream URL, if any, is read back
 * from each.
 */
#include "core/files/PlaylistFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(PlaylistFile, TheFirstLineThatIsNoCommentMustBeAnHttpUrl) {
    test::TemporaryDirectory dir;
    struct Case {
        std::string contents;
        std::optional<std::string> url;
    };
    // A byte order mark, CRLF endings and blank or comment lines are passed over, but the first
    // other line decides: segment1.ts yields none although a URL follows. A URL behind a comment
    // of 100000 bytes is not found either.
    const Case cases[] = {
        {.contents = "http://127.0.0.1/a.m3u8", .url = "http://127.0.0.1/a.m3u8"},
        {.contents = "http://127.0.0.1/a.m3u8\n", .url = "http://127.0.0.1/a.m3u8"},
        {.contents = "\xef\xbb\xbf#EXTM3U\r\n#EXTINF:-1,Live\r\nhttps://127.0.0.1/b\r\nhttp://127.0.0.1/c\r\n",
         .url = "https://127.0.0.1/b"},
        {.contents = "\n\n   \t https://127.0.0.1/x y", .url = std::nullopt},
        {.contents = "file:///etc/passwd\n", .url = std::nullopt},
        {.contents = "ftp://127.0.0.1/a\n", .url = std::nullopt},
        {.contents = "segment1.ts\nhttp://127.0.0.1/a\n", .url = std::nullopt},
        {.contents = "#EXTM3U\n# only comments\n", .url = std::nullopt},
        {.contents = "", .url = std::nullopt},
        {.contents = std::string(100000, '#') + "\nhttp://127.0.0.1/late\n", .url = std::nullopt},
    };
    for (const auto& c : cases) {
        test::writeFile(dir.path() / "list.m3u8", c.contents);
        const auto url = playlistStreamUrl(dir.path() / "list.m3u8");
        // Compared as text, so that no URL equals nullopt; the message is cut because one case is
        // very long.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url) << c.contents.substr(0, 60);
    }
    EXPECT_FALSE(playlistStreamUrl(dir.path() / "missing.m3u8"));
}

} // namespace
} // namespace vorn
