#include "core/foundation/UrlHelpers.h"

#include "tests/core/foundation/ParsedUrl.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

using test::parsedUrl;

TEST(UrlHelpersTest, BaseDomainIsTheLastTwoLabelsOfTheHost) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"http://a.b.c.d/x", "c.d"},
        {"https://www.example.co.uk/", "co.uk"},
        {"http://example.com", "example.com"},
        {"http://localhost:8080/", "localhost"},
        {"http://10.0.0.7/file.zip", "0.7"},
        {"http://a.b./", "b."},
        {"http://[::1]/", "::1"},
        {"file:///tmp/x", std::nullopt},
    };
    for (const auto& [text, domain] : cases) {
        EXPECT_EQ(baseDomain(parsedUrl(text)), domain) << text;
    }
}

TEST(UrlHelpersTest, ExtensionBaseNameAndMimeTypeOfNames) {
    struct Case {
        std::string_view text;
        std::string extension;
        std::string baseName;
        std::string mime;
    };
    const Case cases[] = {
        {"http://h/.bashrc", "bashrc", "bashrc", "application/octet-stream"},
        {"http://h/a.tar.gz", "gz", "a.tar", "application/gzip"},
        {"http://h/README", "", "README", "application/octet-stream"},
        {"http://h/Song.MP3", "MP3", "Song", "audio/mpeg"},
        {"http://h/movie.mp4?dl=1.zip", "mp4", "movie", "video/mp4"},
        {"http://h/dir/my%20clip.webm", "webm", "my clip", "video/webm"},
        {"http://h/a.unknownext", "unknownext", "a", "application/octet-stream"},
        {"http://h/x/.", "", "file", "application/octet-stream"},
        {"http://h/x/..", ".", "file", "application/octet-stream"},
        {"http://h/x/%2E%2E", ".", "file", "application/octet-stream"},
        {"http://h/", "", "file", "application/octet-stream"},
        {"http://h", "", "file", "application/octet-stream"},
        {"http://h/.tar.gz", "gz", ".tar", "application/gzip"},
        {"http://h/.js", "js", "js", "text/javascript"},
    };
    for (const auto& item : cases) {
        const auto parsed = parsedUrl(item.text);
        EXPECT_EQ(fileExtension(parsed), item.extension) << item.text;
        EXPECT_EQ(fileBaseName(parsed), item.baseName) << item.text;
        EXPECT_EQ(mimeType(parsed), item.mime) << item.text;
    }
}

TEST(UrlHelpersTest, KindTestsGoFromNameToMimeTypeToKind) {
    struct Case {
        std::string_view name;
        bool movie, audio, image, pdf, zip, sevenZip, archive, downloadable;
    };
    const Case cases[] = {
        // name          movie  audio  image  pdf    zip    7z     archive dl
        {"x.mp4", true, false, false, false, false, false, false, true},
        {"x.MKV", true, false, false, false, false, false, false, true},
        {"x.m4a", false, true, false, false, false, false, false, true},
        {"x.flac", false, true, false, false, false, false, false, true},
        {"x.png", false, false, true, false, false, false, false, true},
        {"x.pdf", false, false, false, true, false, false, false, true},
        {"x.zip", false, false, false, false, true, false, true, true},
        {"x.rar", false, false, false, false, false, false, true, true},
        {"x.RAR", false, false, false, false, false, false, true, true},
        {"x.7z", false, false, false, false, false, true, true, true},
        {"x.7Z", false, false, false, false, false, false, true, true},
        {"x.7zip", false, false, false, false, false, true, true, false},
        {"x.tar", false, false, false, false, false, true, true, true},
        {"x.tar.xz", false, false, false, false, false, true, true, true},
        {"x.XZ", false, false, false, false, false, false, true, true},
        {"x.tar.gz", false, false, false, false, false, false, true, true},
        {"x.zst", false, false, false, false, false, false, true, true},
        {"x.exe", false, false, false, false, false, false, false, true},
        {"x.deb", false, false, false, false, false, false, true, true},
        {"x.AppImage", false, false, false, false, false, false, false, true},
        {"x.sh", false, false, false, false, false, false, false, true},
        {"x.js", false, false, false, false, false, false, false, false},
        {"x.html", false, false, false, false, false, false, false, false},
        {"x.css", false, false, false, false, false, false, false, false},
        {"x.txt", false, false, false, false, false, false, false, false},
        {"x.docx", false, false, false, false, false, false, false, false},
        {"x.json", false, false, false, false, false, false, false, false},
        {"README", false, false, false, false, false, false, false, false},
        {"x.unknownext", false, false, false, false, false, false, false, false},
        {".mp3", false, true, false, false, false, false, false, true},
    };
    for (const auto& item : cases) {
        const auto parsed = parsedUrl("https://h/files/" + std::string(item.name));
        EXPECT_EQ(isMovie(parsed), item.movie) << item.name;
        EXPECT_EQ(isAudio(parsed), item.audio) << item.name;
        EXPECT_EQ(isImage(parsed), item.image) << item.name;
        EXPECT_EQ(isPDF(parsed), item.pdf) << item.name;
        EXPECT_EQ(isZip(parsed), item.zip) << item.name;
        EXPECT_EQ(isSevenZipFamily(parsed), item.sevenZip) << item.name;
        EXPECT_EQ(isArchive(parsed), item.archive) << item.name;
        EXPECT_EQ(isDownloadableFile(parsed), item.downloadable) << item.name;
    }
    // JavaScript is data, but is never offered for download.
    EXPECT_TRUE(conformsToType(parsedUrl("http://h/app.js"), UniformType::data));
    EXPECT_TRUE(conformsToType(parsedUrl("http://h/app.js"), UniformType::javaScript));
    EXPECT_FALSE(conformsToType(parsedUrl("http://h/README"), UniformType::text));
    // The 7z family also takes a whole URL ending in "tar.xz", though its name has no extension.
    const auto query = parsedUrl("http://h/get?file=a.tar.xz");
    EXPECT_TRUE(isSevenZipFamily(query));
    EXPECT_TRUE(isArchive(query));
    EXPECT_FALSE(isDownloadableFile(query));
}

TEST(UrlHelpersTest, PathOverloadsJudgeTheFileUrlOfThePath) {
    EXPECT_TRUE(isAudio(std::filesystem::path("/music/My Song #1.flac")));
    EXPECT_EQ(fileBaseName(std::filesystem::path("/music/My Song #1.flac")), "My Song #1");
    EXPECT_EQ(fileExtension(std::filesystem::path("/home/u/.bashrc")), "bashrc");
    EXPECT_EQ(mimeType(std::filesystem::path("/tmp/100%.pdf")), "application/pdf");
    EXPECT_TRUE(isSevenZipFamily(std::filesystem::path("/tmp/a.tar.xz")));
    EXPECT_TRUE(isZip(std::filesystem::path("relative/a.ZIP")));
    EXPECT_FALSE(isMovie(std::filesystem::path("/videos/")));
}

TEST(UrlHelpersTest, StartsWithComparesUserPerceivedCharacters) {
    struct Case {
        std::string_view text;
        std::string_view prefix;
        bool expected;
    };
    const Case cases[] = {
        {"abc", "", true},
        {"", "", true},
        {"", "a", false},
        {"ab", "abc", false},
        {"abc", "ab", true},
        {"abc", "b", false},
        {".bashrc", ".", true},
        {"e\xCC\x81t\xC3\xA9", "\xC3\xA9", true},  // decomposed text, composed prefix: the same character
        {"\xC3\xA9t\xC3\xA9", "e\xCC\x81t", true}, // and the other way round
        {"e\xCC\x81t\xC3\xA9", "e", false},        // "e" does not begin the character "e" + accent
        {".\xCC\x81x", ".", false},                // neither does "." begin "." + accent
        {"a\r\nb", "a\r", false},                  // CR LF is one character
        {"a\r\nb", "a\r\n", true},
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", true}, // a flag
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "\xF0\x9F\x87\xA9", false},                 // half a flag
        {"\xFF\xFEx", "\xFF", true},                                                     // not UTF-8: bytes
        {"\xFE", "\xFF", false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(startsWith(item.text, item.prefix), item.expected)
            << testing::PrintToString(std::string(item.text)) << " / "
            << testing::PrintToString(std::string(item.prefix));
    }
}

TEST(UrlHelpersTest, OnlyHttpAndHttpsUrlsAreOpenable) {
    const std::pair<std::string_view, bool> cases[] = {
        {"http://example.com", true},   {"https://example.com/a?b=c", true},
        {"HTTPS://example.com", true},  {"http://localhost:8080/x", true},
        {"example.com", false},         {"www.example.com/path", false},
        {"localhost:8080", false},      {"ftp://example.com/x", false},
        {"file:///etc/passwd", false},  {"javascript:alert(1)", false},
        {"http://exa mple.com", false}, {"", false},
    };
    for (const auto& [text, openable] : cases) {
        EXPECT_EQ(isOpenableURL(text), openable) << text;
    }
}

TEST(UrlHelpersTest, OnlyTypedTextWithoutASchemeGetsHttpInFront) {
    struct Case {
        std::string_view text;
        std::optional<std::string> url; // none: refused
    };
    const Case cases[] = {
        {.text = "https://example.com/f.bin", .url = "https://example.com/f.bin"},
        {.text = "example.com/f.bin", .url = "http://example.com/f.bin"},
        {.text = "localhost:8080", .url = "http://localhost:8080"},
        {.text = "example.com:8080/f.bin", .url = "http://example.com:8080/f.bin"},
        {.text = "127.0.0.1:9/f.bin", .url = "http://127.0.0.1:9/f.bin"},
        {.text = "ftp://host/f.bin", .url = std::nullopt},
        {.text = "FTP://host/f.bin", .url = std::nullopt},
        {.text = "file:///etc/passwd", .url = std::nullopt},
        {.text = "file:f.bin", .url = std::nullopt},
        {.text = "mailto:someone@example.com", .url = std::nullopt},
        {.text = "javascript:alert(1)", .url = std::nullopt},
        {.text = "data:text/plain,x", .url = std::nullopt},
        {.text = "two words", .url = std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(openableURLFromTypedText(row.text), row.url) << row.text;
    }
}

} // namespace
} // namespace vorn
