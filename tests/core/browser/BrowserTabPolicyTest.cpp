#include "core/browser/BrowserTabPolicy.h"

#include "core/downloads/RestrictedHosts.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

NavigationRequest request(std::string url, NavigationType type = NavigationType::linkClicked, bool mainFrame = true) {
    return NavigationRequest{.url = PageUrl::fromText(std::move(url)), .type = type, .isMainFrame = mainFrame};
}

TEST(BrowserTabPolicyTest, VerdictFollowsTypeFrameHostAndFileLook) {
    using T = NavigationType;
    using V = NavigationVerdict;
    struct Case {
        const char* url;
        NavigationType type;
        bool mainFrame;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        // A file-like link is probed whenever the user or the page starts the load.
        {.url = "http://127.0.0.1/file.zip", .type = T::linkClicked, .mainFrame = true, .verdict = V::probe},
        {.url = "https://files.example/a.mp4", .type = T::typed, .mainFrame = true, .verdict = V::probe},
        {.url = "http://files.example/a.pdf", .type = T::redirect, .mainFrame = true, .verdict = V::probe},
        {.url = "http://files.example/a.rar", .type = T::other, .mainFrame = true, .verdict = V::probe},
        // Forms, history moves, reloads and frames go ahead.
        {.url = "http://files.example/a.zip", .type = T::formSubmitted, .mainFrame = true, .verdict = V::allow},
        {.url = "http://files.example/a.zip", .type = T::backForward, .mainFrame = true, .verdict = V::allow},
        {.url = "http://files.example/a.zip", .type = T::reload, .mainFrame = true, .verdict = V::allow},
        {.url = "http://files.example/a.zip", .type = T::linkClicked, .mainFrame = false, .verdict = V::allow},
        // Pages are no files; other schemes are never probed.
        {.url = "http://files.example/index.html", .type = T::linkClicked, .mainFrame = true, .verdict = V::allow},
        {.url = "file:///tmp/a.zip", .type = T::linkClicked, .mainFrame = true, .verdict = V::allow},
        {.url = "data:application/zip;base64,UEs=", .type = T::typed, .mainFrame = true, .verdict = V::allow},
        {.url = "blob:http://files.example/0f1e.zip", .type = T::linkClicked, .mainFrame = true, .verdict = V::allow},
        // Restricted hosts are never probed, in any spelling; a tapped video link stays in the tab.
        {.url = "https://www.youtube.com/a.mp4", .type = T::linkClicked, .mainFrame = true, .verdict = V::keepInTab},
        {.url = "https://YouTube.com./a.mp4", .type = T::typed, .mainFrame = true, .verdict = V::allow},
        {.url = "https://support.apple.com/a.zip", .type = T::linkClicked, .mainFrame = true, .verdict = V::allow},
        // Keep-in-tab hosts: only tapped main-frame links.
        {.url = "https://www.reddit.com/r/x", .type = T::linkClicked, .mainFrame = true, .verdict = V::keepInTab},
        {.url = "https://www.reddit.com/r/x", .type = T::typed, .mainFrame = true, .verdict = V::allow},
        {.url = "https://www.reddit.com/r/x", .type = T::linkClicked, .mainFrame = false, .verdict = V::allow},
        {.url = "https://notreddit.example/r/x", .type = T::linkClicked, .mainFrame = true, .verdict = V::allow},
        // The file look wins over the keep-in-tab host.
        {.url = "https://x.tiktok.com/v.mp4", .type = T::linkClicked, .mainFrame = true, .verdict = V::probe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        BrowserTabPolicy policy(DeviceIdiom::phone);
        EXPECT_EQ(policy.decide(request(c.url, c.type, c.mainFrame), false).verdict, c.verdict);
    }
}

TEST(BrowserTabPolicyTest, TheTabsOwnReloadPassesOnceAndLaterNavigationsMakeVerdictsStale) {
    BrowserTabPolicy policy(DeviceIdiom::phone);
    const auto probed = policy.decide(request("http://127.0.0.1/html.zip"), false);
    ASSERT_EQ(probed.verdict, NavigationVerdict::probe);

    // The "page" verdict loads the URL again; the engine reports it as typed.
    policy.allowOnce("http://127.0.0.1/html.zip");
    const auto reload = policy.decide(request("http://127.0.0.1/html.zip", NavigationType::typed), false);
    EXPECT_TRUE(reload.accepted());
    EXPECT_TRUE(policy.isCurrent(probed.generation)) << "the tab's own re-load starts no generation";

    // A URL probed in this generation is not probed again.
    EXPECT_TRUE(policy.decide(request("http://127.0.0.1/html.zip", NavigationType::redirect), false).accepted());

    // Any other main-frame navigation moves on: the old verdict is stale, the URL is probed again.
    EXPECT_TRUE(policy.decide(request("http://127.0.0.1/page.html"), false).accepted());
    EXPECT_FALSE(policy.isCurrent(probed.generation));
    EXPECT_EQ(policy.decide(request("http://127.0.0.1/html.zip"), false).verdict, NavigationVerdict::probe);

    // A frame's navigation does not.
    const auto generation = policy.generation();
    EXPECT_TRUE(
        policy.decide(request("http://ads.example/frame.html", NavigationType::other, false), false).accepted());
    EXPECT_TRUE(policy.isCurrent(generation));

    // A keep-in-tab refusal lets its own re-load through, once.
    EXPECT_EQ(policy.decide(request("https://twitter.com/a"), false).verdict, NavigationVerdict::keepInTab);
    EXPECT_TRUE(policy.decide(request("https://twitter.com/a", NavigationType::typed), false).accepted());
}

TEST(BrowserTabPolicyTest, RestrictedHostsAreReportedWithTheirDomainAndStillBrowsed) {
    struct Case {
        const char* url;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {.url = "https://m.youtube.com/watch", .host = "youtube.com"},
        {.url = "https://YouTube.com./watch", .host = "youtube.com"},
        {.url = "https://youtu.be/x", .host = "youtu.be"},
        {.url = "https://notyoutube.com/", .host = "notyoutube.com"},
        {.url = "https://example.org/", .host = std::nullopt},
        {.url = "about:blank", .host = std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        BrowserTabPolicy policy(DeviceIdiom::phone);
        const auto decision = policy.decide(request(c.url, NavigationType::typed), false);
        EXPECT_EQ(decision.restrictedContentHost, c.host);
        EXPECT_TRUE(decision.accepted());
    }
    // Frames of restricted hosts are reported as well.
    BrowserTabPolicy policy(DeviceIdiom::phone);
    EXPECT_TRUE(policy.decide(request("https://www.youtube.com/embed/x", NavigationType::other, false), false)
                    .restrictedContentHost);
    EXPECT_TRUE(isRestrictedHost("WWW.APPLE.COM."));
    EXPECT_FALSE(isRestrictedHost("apple.com.example"));
}

TEST(BrowserTabPolicyTest, PadAddsTheMediaSourceScriptOnceOnVideoHostsAndRemovesItElsewhere) {
    BrowserTabPolicy pad(DeviceIdiom::pad);
    EXPECT_EQ(pad.decide(request("https://www.youtube.com/", NavigationType::typed), false).script,
              MediaSourceScriptChange::add);
    EXPECT_EQ(pad.decide(request("https://youtu.be/x", NavigationType::typed), true).script,
              MediaSourceScriptChange::none);
    EXPECT_EQ(pad.decide(request("https://example.org/", NavigationType::typed), true).script,
              MediaSourceScriptChange::remove);
    EXPECT_EQ(pad.decide(request("https://example.org/", NavigationType::typed), false).script,
              MediaSourceScriptChange::none);
    EXPECT_EQ(pad.decide(request("data:text/html,x", NavigationType::typed), true).script,
              MediaSourceScriptChange::none)
        << "a URL without a host leaves the script as it is";

    BrowserTabPolicy phone(DeviceIdiom::phone);
    EXPECT_EQ(phone.decide(request("https://www.youtube.com/", NavigationType::typed), false).script,
              MediaSourceScriptChange::none);
}

} // namespace
} // namespace vorn
