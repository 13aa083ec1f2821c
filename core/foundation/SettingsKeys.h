#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn {

using SettingsDate = std::chrono::system_clock::time_point;
/// A stored setting: integer, Boolean, string, list of strings or date.
using SettingsValue = std::variant<std::int64_t, bool, std::string, std::vector<std::string>, SettingsDate>;

enum class SettingsType { integer, boolean, string, stringList, date };

/// The keys of the settings store that more than one part of the application reads.
namespace SettingsKey {
inline constexpr std::string_view searchEngine = "searchEngine";
inline constexpr std::string_view chunkNumber = "chunkNumber";
inline constexpr std::string_view interstitialAdTimer = "interstitialAdTimer";
inline constexpr std::string_view appOpenAdTimer = "appOpenAdTimer";
inline constexpr std::string_view askReviewTimer = "askReviewTimer";
inline constexpr std::string_view lastAskReviewDate = "lastAskReviewDate";
inline constexpr std::string_view askReviewTries = "askReviewTries";
inline constexpr std::string_view downloadFolder = "downloadFolder";
inline constexpr std::string_view enableFileServer = "enableFileServer";
inline constexpr std::string_view blockPopups = "blockPopups";
inline constexpr std::string_view blockAds = "blockAds";
inline constexpr std::string_view didRateApp = "didRateApp";
inline constexpr std::string_view firstLaunch = "firstLaunch";
inline constexpr std::string_view adRulesAvailable = "adRulesAvailable";
inline constexpr std::string_view didShowEmbeddedInfo = "didShowEmbeddedInfo";
inline constexpr std::string_view didShowPageCheck = "didShowPageCheck";
inline constexpr std::string_view adRulesVersion = "adRulesVersion";
inline constexpr std::string_view historyTabIndex = "historyTabIndex";
inline constexpr std::string_view fileOrdering = "fileOrdering";
inline constexpr std::string_view fileSorting = "fileSorting";
inline constexpr std::string_view downloadOverWifi = "downloadOverWifi";
inline constexpr std::string_view trackAuthSet = "trackAuthSet";
inline constexpr std::string_view homepageURL = "homepageURL";
inline constexpr std::string_view lastViewedBrowserTab = "lastViewedBrowserTab";
} // namespace SettingsKey

/// One row of the settings table. Dates have no fixed default: the launch computes them.
struct SettingsDefinition {
    std::string_view key;
    SettingsType type;
    std::optional<SettingsValue> fixedDefault;                  // none for dates and for the keys without default
    std::optional<std::pair<std::int64_t, std::int64_t>> range; // integers read outside it are held to it
    bool writtenAtLaunch;
};

/// Every key, in the order the launch writes the defaults; the keys without a default last.
std::span<const SettingsDefinition> settingsDefinitions();
/// The row of `key`, or none for a key outside the table.
const SettingsDefinition* settingsDefinition(std::string_view key);

} // namespace vorn
