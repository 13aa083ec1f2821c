/*
 * Follows a tapped file from its name to the viewer that receives it. The first test maps names to
 * viewers, the second decides what the preview can show from the extension and, where that is
 * unknown, from the contents. The last one runs the whole path through FileOpening: an event is
 * recorded for each file, then one of the callbacks gets the file, or the address read from a
 * playlist.
 */
#include "core/files/FileOpening.h"

#include "tests/support/RecordingServices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(FileOpening, TheViewerFollowsTheKindTestsInOrder) {
    struct Case {
        std::string name;
        FileViewer viewer;
    };
    // Capitals do not matter for movies, as "clip.MOV" shows, but they do for playlists:
    // "LIVE.M3U8" falls through to the preview. A name without an extension ends there too.
    const Case cases[] = {
        {.name = "song.mp3", .viewer = FileViewer::musicPlayer},
        {.name = "voice.m4a", .viewer = FileViewer::musicPlayer},
        {.name = "clip.mp4", .viewer = FileViewer::videoPlayer},
        {.name = "clip.MOV", .viewer = FileViewer::videoPlayer},
        {.name = "live.m3u8", .viewer = FileViewer::playlist},
        {.name = "list.m3u", .viewer = FileViewer::playlist},
        {.name = "LIVE.M3U8", .viewer = FileViewer::preview},
        {.name = "paper.pdf", .viewer = FileViewer::preview},
        {.name = "notes", .viewer = FileViewer::preview},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileViewer(c.name), c.viewer) << c.name;
    }
}

TEST(FileOpening, ThePreviewShowsPdfImagesAndTextIncludingUnknownUtf8Files) {
    test::TemporaryDirectory dir;
    struct Case {
        std::string name;
        std::string contents;
        PreviewKind kind;
    };
    // A known extension settles the kind without regard to the bytes: an empty "photo.JPG" is an
    // image, "server.log" is text despite invalid UTF-8, and "app.exe" is refused despite plain
    // words. For an unknown extension the contents decide, and a zero byte or a broken UTF-8
    // sequence rules text out. The explicit length 5 keeps the zero byte inside the string.
    const Case cases[] = {
        {.name = "paper.pdf", .contents = "%PDF-1.4", .kind = PreviewKind::pdf},
        {.name = "photo.JPG", .contents = "", .kind = PreviewKind::image},
        {.name = "server.log", .contents = "\xff\xfe not even utf-8", .kind = PreviewKind::text},
        {.name = "Makefile", .contents = "all:\n\techo caf\xc3\xa9\n", .kind = PreviewKind::text},
        {.name = "notes.unknownext", .contents = std::string(70000, 'a') + "\xc3\xa9", .kind = PreviewKind::text},
        {.name = "blob.unknownext", .contents = std::string("ab\0cd", 5), .kind = PreviewKind::none},
        {.name = "latin1.unknownext", .contents = "caf\xe9", .kind = PreviewKind::none},
        {.name = "app.exe", .contents = "plain words", .kind = PreviewKind::none},
        {.name = "missing.unknownext", .contents = "", .kind = PreviewKind::none},
    };
    for (const auto& c : cases) {
        // This one is left unwritten so that reading it fails, which must give none and not empty
        // text.
        if (c.name != "missing.unknownext") {
            test::writeFile(dir.path() / c.name, c.contents);
        }
        EXPECT_EQ(previewKind(dir.path() / c.name), c.kind) << c.name;
    }
    // A sample that ends inside a character still reads as text.
    test::writeFile(dir.path() / "cut.unknownext", std::string(65535, 'a') + "\xc3\xa9");
    // The two-byte character starts at offset 65535, so a read of 65536 bytes would hold only its
    // first half.
    EXPECT_EQ(previewKind(dir.path() / "cut.unknownext"), PreviewKind::text);
}

TEST(FileOpening, OpeningSendsTheEventAndHandsTheFileToItsViewer) {
    test::TemporaryDirectory dir;
    // The address sits behind a comment line, a blank line and padding, and ends in a carriage
    // return. All of that has to be stripped before the player gets it.
    test::writeFile(dir.path() / "live.m3u8", "#EXTM3U\n\n  https://127.0.0.1/live/index.m3u8  \r\n");
    test::writeFile(dir.path() / "bad.m3u", "file:///etc/passwd\n");
    test::RecordingAnalytics analytics;
    std::vector<std::string> opened;
    // All three callbacks append to the same list, so it records the order across viewers as well
    // as the arguments.
    FileOpening opening(
        analytics, {.preview = [&](const auto& file) { opened.push_back("preview " + file.filename().string()); },
                    .musicPlayer = [&](const auto& file) { opened.push_back("music " + file.filename().string()); },
                    .videoPlayer = [&](const Url& url) { opened.push_back("video " + url.absoluteString()); }});
    // Only the two playlists exist on disk. The other names still reach their viewers, so opening
    // them does not depend on reading the file.
    for (const auto* name : {"live.m3u8", "bad.m3u", "song.mp3", "clip.mp4", ".bashrc", "a.tar.gz"}) {
        opening.openFile(dir.path() / name);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"video https://127.0.0.1/live/index.m3u8", "music song.mp3",
                                                "video " + Url::fileUrl(dir.path() / "clip.mp4").absoluteString(),
                                                "preview .bashrc", "preview a.tar.gz"}));
    std::vector<std::string> extensions;
    for (const auto& event : analytics.events("File Previewed")) {
        extensions.push_back(event.properties.at("extension"));
    }
    // Six events stand against five viewer calls: "bad.m3u" holds a file address and reaches no
    // viewer, but its event is still sent.
    EXPECT_EQ(extensions, (std::vector<std::string>{"m3u8", "m3u", "mp3", "mp4", "", "gz"}));
}

} // namespace
} // namespace vorn
