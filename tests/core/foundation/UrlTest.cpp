#include "core/foundation/Url.h"

#include "tests/core/foundation/ParsedUrl.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace vorn {
namespace {

using test::parsedUrl;

TEST(UrlTest, ParsesAbsoluteUrlsAndRejectsTextWithoutSchemeOrWithSpaces) {
    const std::string_view accepted[] = {
        "http://example.com",          "https://user:secret@Example.com:8080/a/b.zip?x=1#top",
        "HTTP://example.com/",         "file:///tmp/a%20b.txt",
        "ftp://example.com/pub/x.iso", "http://[::1]:8080/x",
        "http://example.com/x/%2E%2E", "http://example.com/a/../b/./c",
    };
    for (const auto text : accepted) {
        const auto parsed = Url::parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->absoluteString(), text) << "kept as given";
    }
    const std::string_view rejected[] = {
        "",
        "example.com/a.zip",
        "www.example.com",
        "localhost:8080",
        "mailto:someone@example.com",
        "javascript:alert(1)",
        "http:/example.com/x",
        "1http://example.com",
        "http://",
        "http://exa mple.com",
        "http://example.com/a b.zip",
        " http://example.com/",
        "http://example.com/\t",
        "http://example.com/\n",
        "http://example.com:99999/",
        "file://otherhost/tmp/x",
    };
    for (const auto text : rejected) {
        EXPECT_FALSE(Url::parse(text)) << text;
    }
}

TEST(UrlTest, PartsFollowTheUsualUrlRules) {
    struct Case {
        std::string_view text;
        std::optional<std::string> host;
        std::string path;
        std::string last;
        std::string extension;
    };
    const Case cases[] = {
        {"http://example.com", "example.com", "", "", ""},
        {"http://example.com/", "example.com", "/", "/", ""},
        {"http://example.com?q=1", "example.com", "", "", ""},
        {"http://h/a/b.tar.gz?x=1.zip#f.pdf", "h", "/a/b.tar.gz", "b.tar.gz", "gz"},
        {"http://h/dir.d/", "h", "/dir.d", "dir.d", "d"},
        {"http://h/a.b/c", "h", "/a.b/c", "c", ""},
        {"http://h/.bashrc", "h", "/.bashrc", ".bashrc", ""},
        {"http://h/file.", "h", "/file.", "file.", ""},
        {"http://h/x/..", "h", "/x/..", "..", ""},
        {"http://h/a%20b.MP3", "h", "/a b.MP3", "a b.MP3", "MP3"},
        {"http://h/x/%2E%2E", "h", "/x/..", "..", ""},
        {"http://h/a%2Fb.zip", "h", "/a/b.zip", "a/b.zip", "zip"},
        {"http://h/caf%C3%A9.txt", "h", "/caf\xC3\xA9.txt", "caf\xC3\xA9.txt", "txt"},
        {"http://h/100%.txt", "h", "/100%.txt", "100%.txt", "txt"},
        {"https://user:pw@Host.Example:81/p", "Host.Example", "/p", "p", ""},
        {"http://[::1]:8080/x", "::1", "/x", "x", ""},
        {"http://a.b./", "a.b.", "/", "/", ""},
        {"file:///tmp/x.txt", std::nullopt, "/tmp/x.txt", "x.txt", "txt"},
    };
    for (const auto& item : cases) {
        const auto parsed = parsedUrl(item.text);
        EXPECT_EQ(parsed.host(), item.host) << item.text;
        EXPECT_EQ(parsed.path(), item.path) << item.text;
        EXPECT_EQ(parsed.lastPathComponent(), item.last) << item.text;
        EXPECT_EQ(parsed.pathExtension(), item.extension) << item.text;
    }
    EXPECT_EQ(parsedUrl("HTTPS://h/").scheme(), "https");
    EXPECT_TRUE(parsedUrl("FILE:///tmp").isFileUrl());
    EXPECT_FALSE(parsedUrl("http://h/tmp").isFileUrl());
    EXPECT_EQ(parsedUrl("http://h/tmp").filePath(), std::filesystem::path());
}

TEST(UrlTest, DerivedUrlsKeepAuthorityQueryAndFragment) {
    struct Case {
        std::string_view text;
        std::string_view appended; // with "c d" appended
        std::string_view withoutLast;
        std::string_view withoutExtension;
    };
    const Case cases[] = {
        {"http://h/a/b.zip?q=1#f", "http://h/a/b.zip/c%20d?q=1#f", "http://h/a/?q=1#f", "http://h/a/b?q=1#f"},
        {"http://h", "http://h/c%20d", "http://h", "http://h"},
        {"http://h/", "http://h/c%20d", "http://h/", "http://h/"},
        {"http://h/dir/", "http://h/dir/c%20d", "http://h/", "http://h/dir/"},
        {"http://h/a.tar.gz/", "http://h/a.tar.gz/c%20d", "http://h/", "http://h/a.tar/"},
        {"http://h/a%2Etar%2Egz", "http://h/a%2Etar%2Egz/c%20d", "http://h/", "http://h/a%2Etar"},
        {"http://u:p@h:81/.bashrc", "http://u:p@h:81/.bashrc/c%20d", "http://u:p@h:81/", "http://u:p@h:81/.bashrc"},
    };
    for (const auto& item : cases) {
        const auto parsed = parsedUrl(item.text);
        EXPECT_EQ(parsed.appendingPathComponent("c d").absoluteString(), item.appended) << item.text;
        EXPECT_EQ(parsed.deletingLastPathComponent().absoluteString(), item.withoutLast) << item.text;
        EXPECT_EQ(parsed.deletingPathExtension().absoluteString(), item.withoutExtension) << item.text;
    }
    // A component is text, not URL syntax: its "?", "#" and "%" are encoded; "/" separates.
    const auto appended = parsedUrl("http://h/dir").appendingPathComponent("a?b#c%d/\xC3\xA9.txt");
    EXPECT_EQ(appended.absoluteString(), "http://h/dir/a%3Fb%23c%25d/%C3%A9.txt");
    EXPECT_EQ(appended.lastPathComponent(), "\xC3\xA9.txt");
    EXPECT_TRUE(Url::parse(appended.absoluteString()));
    EXPECT_EQ(parsedUrl("http://h/a/").appendingPathComponent("/b").absoluteString(), "http://h/a/b");
}

TEST(UrlTest, FileUrlsEncodeThePathAndGiveItBack) {
    const std::filesystem::path paths[] = {"/tmp/a b#1?%.txt", "/tmp/M\xC3\xBCsik/\xC3\xA4.mp3", "/", "/tmp/x;y=z@w"};
    for (const auto& path : paths) {
        const auto file = Url::fileUrl(path);
        EXPECT_TRUE(file.isFileUrl());
        EXPECT_FALSE(file.host());
        EXPECT_EQ(file.filePath(), path);
        const auto reparsed = Url::parse(file.absoluteString());
        ASSERT_TRUE(reparsed) << file.absoluteString();
        EXPECT_EQ(reparsed->filePath(), path);
    }
    EXPECT_EQ(Url::fileUrl("/tmp/a b#1?%.txt").absoluteString(), "file:///tmp/a%20b%231%3F%25.txt");
    EXPECT_EQ(Url::fileUrl("/tmp/a b.txt").lastPathComponent(), "a b.txt");

    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(Url::fileUrl("relative/x.txt").filePath(), std::filesystem::path(cwd) / "relative/x.txt");
}

TEST(UrlTest, RedactedStringDropsUserAndPasswordOnly) {
    EXPECT_EQ(parsedUrl("https://user:secret@h:8080/p?token=1#f").redactedString(), "https://h:8080/p?token=1#f");
    EXPECT_EQ(parsedUrl("https://user@h/p").redactedString(), "https://h/p");
    EXPECT_EQ(parsedUrl("http://@h/").redactedString(), "http://h/");
    EXPECT_EQ(parsedUrl("http://h/a@b").redactedString(), "http://h/a@b");
    EXPECT_EQ(parsedUrl("http://h/p").redactedString(), "http://h/p");
}

TEST(UrlTest, EqualityComparesTheWholeText) {
    EXPECT_EQ(parsedUrl("http://h/a?b"), parsedUrl("http://h/a?b"));
    EXPECT_NE(parsedUrl("http://h/a"), parsedUrl("http://h/a/"));
    EXPECT_NE(parsedUrl("http://h/a"), parsedUrl("http://H/a"));
    EXPECT_EQ(parsedUrl("http://h/a.zip").deletingPathExtension(), parsedUrl("http://h/a"));
}

} // namespace
} // namespace vorn
