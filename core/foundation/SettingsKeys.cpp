/*
 * Holds one constant table that pairs each settings key with its type, default and allowed range.
 * Both functions hand out views into that table rather than copies, so what they return stays
 * valid until the program ends. The typed reads of Settings depend on it for defaults and
 * clamping.
 */
#include "core/foundation/SettingsKeys.h"

#include <array>

namespace vorn {
namespace {

using T = SettingsType;
using Strings = std::vector<std::string>;

// The array size is written by hand and must match the rows. Too many rows fail to compile, but
// too few leave blank rows with an empty key at the end. Integer defaults are spelled
// std::int64_t{...} so that they land in the integer alternative of SettingsValue, which is the
// one the integer read looks for. An empty Strings{} is a real default, whereas std::nullopt means
// the key has none.
const std::array<SettingsDefinition, 24>& table() {
    static const std::array<SettingsDefinition, 24> rows{{
        {SettingsKey::searchEngine, T::integer, std::int64_t{0}, std::pair<std::int64_t, std::int64_t>{0, 2}, true},
        {SettingsKey::chunkNumber, T::integer, std::int64_t{6}, std::pair<std::int64_t, std::int64_t>{1, 12}, true},
        {SettingsKey::interstitialAdTimer, T::integer, std::int64_t{2}, std::nullopt, true},
        {SettingsKey::appOpenAdTimer, T::date, std::nullopt, std::nullopt, true},
        {SettingsKey::askReviewTimer, T::integer, std::int64_t{50}, std::nullopt, true},
        {SettingsKey::lastAskReviewDate, T::date, std::nullopt, std::nullopt, true},
        {SettingsKey::askReviewTries, T::integer, std::int64_t{0}, std::nullopt, true},
        {SettingsKey::downloadFolder, T::stringList, Strings{}, std::nullopt, true},
        {SettingsKey::enableFileServer, T::boolean, false, std::nullopt, true},
        {SettingsKey::blockPopups, T::boolean, true, std::nullopt, true},
        {SettingsKey::blockAds, T::boolean, true, std::nullopt, true},
        {SettingsKey::didRateApp, T::boolean, false, std::nullopt, true},
        {SettingsKey::firstLaunch, T::boolean, true, std::nullopt, true},
        {SettingsKey::adRulesAvailable, T::boolean, false, std::nullopt, true},
        {SettingsKey::didShowEmbeddedInfo, T::boolean, false, std::nullopt, true},
        {SettingsKey::didShowPageCheck, T::boolean, false, std::nullopt, true},
        {SettingsKey::adRulesVersion, T::integer, std::int64_t{3}, std::nullopt, true},
        {SettingsKey::historyTabIndex, T::integer, std::int64_t{0}, std::nullopt, true},
        {SettingsKey::fileOrdering, T::integer, std::int64_t{0}, std::nullopt, true},
        {SettingsKey::fileSorting, T::boolean, true, std::nullopt, true},
        {SettingsKey::downloadOverWifi, T::boolean, false, std::nullopt, true},
        {SettingsKey::trackAuthSet, T::boolean, false, std::nullopt, true},
        {SettingsKey::homepageURL, T::string, std::nullopt, std::nullopt, false},
        {SettingsKey::lastViewedBrowserTab, T::string, std::nullopt, std::nullopt, false},
    }};
    return rows;
}

} // namespace

// Callers see the rows in the order they are written above, so moving a row changes the order in
// which they are processed.
std::span<const SettingsDefinition> settingsDefinitions() {
    return table();
}

// A linear search is enough for a table this small. The match is exact and case-sensitive, and
// callers must test for null, since Settings accepts keys that have no row.
const SettingsDefinition* settingsDefinition(std::string_view key) {
    for (const auto& row : table()) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace vorn
