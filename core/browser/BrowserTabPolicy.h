#pragma once

#include "core/browser/PageUrl.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace vorn {

/// How a navigation came about, as the web engine reports it.
enum class NavigationType { linkClicked, typed, formSubmitted, backForward, reload, redirect, other };

/// One navigation the engine asks about.
struct NavigationRequest {
    PageUrl url;
    NavigationType type = NavigationType::other;
    bool isMainFrame = true;
};

/// What becomes of a navigation: it goes ahead, or it is refused now because a
/// headers-only probe decides whether it is a page or a download, or because the tab
/// loads it again itself (a tapped link of a keep-in-tab host).
enum class NavigationVerdict { allow, probe, keepInTab };

/// What happens to the "delete MediaSource;" page script of the tab (pads only).
enum class MediaSourceScriptChange { none, add, remove };

struct NavigationDecision {
    NavigationVerdict verdict = NavigationVerdict::allow;
    MediaSourceScriptChange script = MediaSourceScriptChange::none;
    /// The "host" property of the event "Visited Restricted Content", when it is due.
    std::optional<std::string> restrictedContentHost;
    /// The tab's navigation generation once the request is counted (see the class).
    std::uint64_t generation = 0;

    [[nodiscard]] bool accepted() const { return verdict == NavigationVerdict::allow; }
    bool operator==(const NavigationDecision&) const = default;
};

/// The script a pad adds on video-service pages, so that they fall back to plain video
/// the engine plays inline.
inline constexpr const char* MEDIA_SOURCE_SCRIPT = "delete MediaSource;";

/// The navigation rules of one browser tab, decided at once (the engine cannot wait):
///
/// 1. A restricted host gives the event "Visited Restricted Content" and goes on.
/// 2. On a pad, a video-service host adds the MediaSource script when the tab has none;
///    any other host removes it.
/// 3. A main-frame link, typed URL, redirect or other load of an http(s) URL that looks
///    like a downloadable file, on a host that is not restricted, is refused and probed.
/// 4. A tapped main-frame link to a keep-in-tab host is refused and loaded in the tab.
/// 5. Everything else goes ahead (form submissions, back and forward, reloads, frames).
///
/// The tab's own re-loads (after a "page" verdict or a keep-in-tab refusal) are let
/// through once. Every other main-frame navigation starts a new generation, which makes
/// the verdicts of probes sent before it stale; a URL probed in the current generation
/// is not probed again. Main queue.
class BrowserTabPolicy {
public:
    explicit BrowserTabPolicy(DeviceIdiom idiom) : m_idiom(idiom) {}

    /// Decides `request`; `hasMediaSourceScript` tells whether the tab holds the script.
    [[nodiscard]] NavigationDecision decide(const NavigationRequest& request, bool hasMediaSourceScript);

    /// The next main-frame navigation to exactly `urlText` is the tab's own re-load.
    void allowOnce(const std::string& urlText);
    /// The current generation.
    [[nodiscard]] std::uint64_t generation() const { return m_generation; }
    /// True while no navigation has started since `generation`.
    [[nodiscard]] bool isCurrent(std::uint64_t generation) const { return generation == m_generation; }

private:
    DeviceIdiom m_idiom;
    std::uint64_t m_generation = 0;
    std::multiset<std::string> m_allowedOnce;
    std::set<std::string> m_probedInGeneration;
};

} // namespace vorn
