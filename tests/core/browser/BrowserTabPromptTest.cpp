/*
 * Pins down how the download prompt names a file and what its buttons do. The name in the title
 * and the name for saving come from the same offer but have separate limits: the title is cut
 * after 30 characters, while a saved name of 304 stays whole. The second test builds an alert and
 * calls its handlers by hand, and the captured strings show what each button passes on.
 */
#include "core/browser/BrowserTabPrompt.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(BrowserTabPromptTest, LongNamesAreShortenedByUserPerceivedCharacters) {
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz.zip"; // 30 characters
    ASSERT_EQ(thirty.size(), 30u);
    // "👍🏽" is one character of two code points, "é" written as e plus an accent is one too.
    const std::string emoji = "\U0001F44D\U0001F3FD";
    const std::string accent = "e\u0301";
    struct Case {
        std::string name;
        std::string shown;
    };
    // The limit counts what a reader sees, not bytes or code points. Thirty copies of the emoji
    // make 60 code points and 240 bytes and still come back whole, while 31 plain letters are cut
    // to 30 and get an ellipsis.
    const Case cases[] = {
        {.name = thirty, .shown = thirty},
        {.name = thirty + "x", .shown = thirty + "\u2026"},
        // A space at the 30th place is trimmed from the cut.
        {.name = std::string(29, 'a') + " tail.zip", .shown = std::string(29, 'a') + "\u2026"},
        {.name = std::string(29, 'a') + "\n\nb", .shown = std::string(29, 'a') + "\u2026"},
        {.name =
             [&] {
                 std::string name;
                 for (int i = 0; i < 30; ++i) {
                     name += emoji;
                 }
                 return name;
             }(),
         .shown =
             [&] {
                 std::string name;
                 for (int i = 0; i < 30; ++i) {
                     name += emoji;
                 }
                 return name;
             }()},
        {.name = std::string(29, 'a') + accent + "b", .shown = std::string(29, 'a') + accent + "\u2026"},
        {.name = "", .shown = ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BrowserTabPrompt::shownName(c.name), c.shown);
    }
}

TEST(BrowserTabPromptTest, ThePromptShowsAndSavesOneSafeName) {
    struct Case {
        DownloadOffer offer;
        std::string saved;
        std::string title;
    };
    // Slashes vanish and a NUL turns into an underscore, both after percent-decoding:
    // "a%2F..%2Fb%00.zip" ends as "a..b_.zip". The angle brackets stay. An empty name becomes
    // "file", and an offer without a fileName takes the last part of the URL's path.
    const Case cases[] = {
        {.offer = {.url = "http://127.0.0.1/files/report.csv"}, .saved = "report.csv", .title = "Download report.csv?"},
        {.offer = {.url = "http://127.0.0.1/x", .fileName = "../../etc/passwd"},
         .saved = "....etcpasswd",
         .title = "Download ....etcpasswd?"},
        {.offer = {.url = "http://127.0.0.1/a%2F..%2Fb%00.zip"}, .saved = "a..b_.zip", .title = "Download a..b_.zip?"},
        {.offer = {.url = "http://127.0.0.1/x", .fileName = "<b>bold</b>.zip"},
         .saved = "<b>bold<b>.zip",
         .title = "Download <b>bold<b>.zip?"},
        {.offer = {.url = "http://127.0.0.1/", .fileName = ""}, .saved = "file", .title = "Download file?"},
        {.offer = {.url = "http://127.0.0.1/x", .fileName = std::string(300, 'n') + ".zip"},
         .saved = std::string(300, 'n') + ".zip",
         .title = "Download " + std::string(30, 'n') + "\u2026?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offer.url);
        // Both start empty for each case, so a handler that never ran fails the comparison below.
        std::optional<std::string> downloaded;
        std::optional<std::string> copied;
        const Alert alert = BrowserTabPrompt::makeAlert(
            c.offer, [&](const std::string& name) { downloaded = name; },
            [&](const std::string& url) { copied = url; });
        EXPECT_EQ(alert.title, c.title);
        EXPECT_EQ(alert.appearance, AlertAppearance::dark);
        // A wrong count must end the test here, because the lines below index the actions.
        ASSERT_EQ(alert.actions.size(), 3u);
        EXPECT_EQ(alert.actions[0].title, "Download");
        EXPECT_EQ(alert.actions[1].title, "Copy URL");
        EXPECT_EQ(alert.actions[2].style, AlertActionStyle::cancel);
        alert.actions[0].handler({});
        EXPECT_EQ(downloaded, c.saved);
        alert.actions[1].handler({});
        EXPECT_EQ(copied, c.offer.url);
    }
}

} // namespace
} // namespace vorn
