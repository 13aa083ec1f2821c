#pragma once

#include "core/browser/PageUrl.h"

#include <array>
#include <string>
#include <string_view>

namespace vorn {

/// The classes of hosts the browser tab treats on their own. A host belongs to a class
/// when it ends with one of the class's suffixes (a plain suffix test after lower-casing
/// and dropping a trailing dot). A URL without a host belongs to none. Any thread.
namespace HostClasses {

/// The video-service hosts: the two video suffixes of the restricted list.
inline constexpr std::array<std::string_view, 2> VIDEO_SERVICE_SUFFIXES = {"youtube.com", "youtu.be"};
/// Hosts whose tapped links load in the same tab: the video service and five social sites.
inline constexpr std::array<std::string_view, 7> KEEP_IN_TAB_SUFFIXES = {
    "youtube.com", "youtu.be", "twitter.com", "tiktok.com", "instagram.com", "facebook.com", "reddit.com"};

/// The restricted hosts of the download manager (`isRestrictedHost`).
[[nodiscard]] bool isRestricted(const PageUrl& url);
[[nodiscard]] bool isVideoService(const PageUrl& url);
[[nodiscard]] bool isKeepInTab(const PageUrl& url);

/// The analytics property "host": the last two labels of the host, or "unknown".
[[nodiscard]] std::string analyticsHost(const PageUrl& url);

} // namespace HostClasses
} // namespace vorn
