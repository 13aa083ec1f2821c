/*
 * Follows a playing video or sound from the script that looks for it in a page to the name of the
 * saved file. A result of the script is judged by decide(), together with the last source seen in
 * the tab and the page's address; a source without a file extension is probed, and the answer
 * supplies one for fileName(). The last test covers the share sheet, which is built separately
 * from a page's URL, title and two flags.
 */
#include "core/browser/PlayingMedia.h"

#include "core/browser/ShareSheet.h"
#include "core/foundation/PercentEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using Action = PlayingMediaAction;

TEST(PlayingMediaTest, TheScriptIsTheOneThePagesAreCheckedWith) {
    // Length, start and end together pin the script, so most edits to it fail here and have to be
    // made on purpose.
    EXPECT_EQ(PlayingMedia::SCRIPT.size(), 489U);
    EXPECT_TRUE(PlayingMedia::SCRIPT.starts_with("function callback() { var videos = document.querySelectorAll("));
    EXPECT_TRUE(PlayingMedia::SCRIPT.ends_with("} \ncallback();"));
}

TEST(PlayingMediaTest, EachSourceIsDecidedOncePerTab) {
    const std::optional<std::string> page = "http://127.0.0.1:1/page.html";
    struct Case {
        const char* name;
        std::optional<std::string> result;
        std::optional<std::string> lastMedia;
        std::optional<std::string> committed;
        PlayingMediaDecision expected;
    };
    const std::string mp4 = "http://cdn.test/v/clip.mp4";
    const std::string stream = "http://cdn.test/stream";
    // The new last URL is set even when the source is ignored or merely reported, so the next poll
    // sees the same source and returns the empty decision. Blob sources give a host instead of a
    // URL: media.site.test is reduced to site.test, and an origin of "null" becomes "unknown". The
    // stream case has no committed page and is still probed, so a missing address does not count
    // as restricted.
    const std::vector<Case> cases = {
        {.name = "nothing playing",
         .result = std::nullopt,
         .lastMedia = std::nullopt,
         .committed = page,
         .expected = {}},
        {.name = "with extension",
         .result = mp4,
         .lastMedia = std::nullopt,
         .committed = page,
         .expected = {.action = Action::offer, .url = mp4, .blobHost = "", .newLastMediaUrl = mp4}},
        {.name = "the same again", .result = mp4, .lastMedia = mp4, .committed = page, .expected = {}},
        {.name = "without extension",
         .result = stream,
         .lastMedia = mp4,
         .committed = std::nullopt,
         .expected = {.action = Action::probe, .url = stream, .blobHost = "", .newLastMediaUrl = stream}},
        {.name = "blob",
         .result = "blob:https://media.site.test/5D1C",
         .lastMedia = std::nullopt,
         .committed = page,
         .expected = {.action = Action::reportBlob,
                      .url = "",
                      .blobHost = "site.test",
                      .newLastMediaUrl = "blob:https://media.site.test/5D1C"}},
        {.name = "blob without origin",
         .result = "blob:null/5D1C",
         .lastMedia = std::nullopt,
         .committed = page,
         .expected =
             {.action = Action::reportBlob, .url = "", .blobHost = "unknown", .newLastMediaUrl = "blob:null/5D1C"}},
        {.name = "restricted page",
         .result = mp4,
         .lastMedia = std::nullopt,
         .committed = "https://www.youtube.com/watch",
         .expected = {.action = Action::ignore, .url = "", .blobHost = "", .newLastMediaUrl = mp4}},
        {.name = "no URL",
         .result = "not a url",
         .lastMedia = std::nullopt,
         .committed = page,
         .expected = {.action = Action::ignore, .url = "", .blobHost = "", .newLastMediaUrl = "not a url"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayingMedia::decide(c.result, c.lastMedia, c.committed), c.expected) << c.name;
    }
    // The mobile host is restricted too, not just the www host used in the table above.
    EXPECT_FALSE(PlayingMedia::shouldPoll("https://m.youtube.com/"));
    // A tab without a committed page is polled, which agrees with decide() accepting a missing
    // address.
    EXPECT_TRUE(PlayingMedia::shouldPoll(std::nullopt));
    EXPECT_TRUE(PlayingMedia::shouldPoll(page));
}

TEST(PlayingMediaTest, AProbeNamesTheSourceByItsContentTypeElseMp4) {
    const auto answer = [](int status, std::vector<std::pair<std::string, std::string>> headers) {
        return net::HTTPURLResponse{.statusCode = status, .url = "http://cdn.test/stream", .headers = headers};
    };
    struct Case {
        const char* name;
        std::optional<net::HTTPURLResponse> response;
        std::optional<net::URLError> error;
        std::string extension;
    };
    // Parameters after the semicolon are ignored, so "audio/mpeg; charset=x" gives mp3, and the
    // header is found in either spelling. Status 206 counts as success. The 404 also says
    // audio/mpeg, but that type describes the error answer and not the media, so the fallback mp4
    // is used.
    const std::vector<Case> cases = {
        {.name = "audio with parameters",
         .response = answer(200, {{"content-type", "audio/mpeg; charset=x"}}),
         .error = std::nullopt,
         .extension = "mp3"},
        {.name = "video",
         .response = answer(206, {{"Content-Type", "video/webm"}}),
         .error = std::nullopt,
         .extension = "webm"},
        {.name = "404",
         .response = answer(404, {{"Content-Type", "audio/mpeg"}}),
         .error = std::nullopt,
         .extension = "mp4"},
        {.name = "no type", .response = answer(200, {}), .error = std::nullopt, .extension = "mp4"},
        {.name = "unknown type",
         .response = answer(200, {{"Content-Type", "x/y"}}),
         .error = std::nullopt,
         .extension = "mp4"},
        {.name = "error",
         .response = std::nullopt,
         .error = net::URLError{.code = net::URLError::Code::timedOut, .localizedDescription = "", .resumeData = {}},
         .extension = "mp4"},
    };
    for (const auto& c : cases) {
        // Exactly one of response and error is set in each case.
        EXPECT_EQ(PlayingMedia::probedExtension(c.response, c.error), c.extension) << c.name;
    }
}

TEST(PlayingMediaTest, TheNameIsTheSafeTitleCutAtACharacterToFitWithItsExtension) {
    EXPECT_EQ(PlayingMedia::fileName("Song", "mp3"), "Song.mp3");
    EXPECT_EQ(PlayingMedia::fileName("", "mp4"), "file.mp4");
    // The slash is dropped and the newline becomes an underscore, the same cleaning that download
    // names get.
    EXPECT_EQ(PlayingMedia::fileName("a/b\n", "mp4"), "ab_.mp4");

    std::string longTitle;
    // Each "é" takes two bytes in UTF-8, so the title is 600 bytes long.
    for (int index = 0; index < 300; ++index) {
        longTitle += "é";
    }
    // 255 bytes leave 251 for the title: an odd count, inside the 126th "é".
    const std::string name = PlayingMedia::fileName(longTitle, "mp4");
    EXPECT_LE(name.size(), PlayingMedia::MAX_NAME_BYTES);
    EXPECT_TRUE(name.ends_with(".mp4"));
    // Takes off the four bytes of ".mp4" to leave the part that was cut.
    const std::string base = name.substr(0, name.size() - 4);
    // 125 whole characters make 250 bytes; the 251st byte would be the first half of the next one,
    // so it is left unused.
    EXPECT_EQ(base.size(), 250U) << "no character is cut in two";
    EXPECT_TRUE(isValidUtf8(name));
}

TEST(PlayingMediaTest, TheShareSheetOffersTheActivitiesForThePage) {
    // Without a URL that can be parsed there is no page to act on, so no sheet is made.
    EXPECT_FALSE(ShareSheet::make(std::nullopt, "T", false, false));
    EXPECT_FALSE(ShareSheet::make("not a url", "T", false, false));

    // An empty title is replaced, so that the bookmark does not get a blank name.
    const auto plain = ShareSheet::make("http://127.0.0.1:1/p.html", "", false, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->bookmarkTitle, "No title");
    EXPECT_EQ(plain->activities, (std::vector<ShareActivity>{
                                     {.kind = ShareActivityKind::addBookmark, .title = "Add bookmark"},
                                     {.kind = ShareActivityKind::setHomepage, .title = "Set as homepage"},
                                     {.kind = ShareActivityKind::switchToDesktopSite, .title = "Request desktop site"},
                                 }));
    const auto desktop = ShareSheet::make("http://127.0.0.1:1/p.html", "Page", true, true);
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->bookmarkTitle, "Page");
    // With both flags set, the second and third activities turn into their opposites and keep
    // their places in the list.
    EXPECT_EQ(desktop->activities[1].kind, ShareActivityKind::removeHomepage);
    EXPECT_EQ(desktop->activities[2].kind, ShareActivityKind::switchToMobileSite);
}

} // namespace
} // namespace vorn
