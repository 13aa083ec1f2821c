/*
 * Translates between what the settings screen shows, rows and switches, and what is stored under
 * the settings keys. Switches go through one table that ties each to its key and its pair of
 * events. Pickers convert between row number and stored number, with `selectedRow` and `choose` as
 * opposite directions that must agree. The download folder is stored as path components and turned
 * into a path on demand. No setting is cached here, so a change made elsewhere shows on the next
 * read.
 */
#include "core/app/SettingsScreenModel.h"

#include "core/browser/SearchEngine.h"
#include "core/foundation/Localized.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace vorn {
namespace {

struct SwitchRow {
    SettingsSwitch which;
    std::string_view key;
    const char* eventOn;
    const char* eventOff;
};

constexpr std::array<SwitchRow, 4> SWITCHES{{
    {SettingsSwitch::shareFiles, SettingsKey::enableFileServer, "Share Enabled", "Share Disabled"},
    {SettingsSwitch::blockPopups, SettingsKey::blockPopups, "Popup Block Enabled", "Popup Block Disabled"},
    {SettingsSwitch::blockAds, SettingsKey::blockAds, "Ad Block Enabled", "Ad Block Disabled"},
    {SettingsSwitch::downloadOverWifi, SettingsKey::downloadOverWifi, "Over Wifi Enabled", "Over Wifi Disabled"},
}};

// Expects a row in the table for each enumerator: the result of the search is dereferenced
// unchecked, so a new switch needs its row first.
const SwitchRow& rowOf(SettingsSwitch which) {
    return *std::find_if(SWITCHES.begin(), SWITCHES.end(),
                         [which](const SwitchRow& row) { return row.which == which; });
}

const std::vector<std::string>& searchEngineOptions() {
    static const std::vector<std::string> options{"Google", "Bing", "DuckDuckGo"};
    return options;
}

const std::vector<std::string>& partsOptions() {
    static const std::vector<std::string> options = [] {
        std::vector<std::string> made;
        for (int parts = 1; parts <= 12; ++parts) {
            made.push_back(std::to_string(parts));
        }
        return made;
    }();
    return options;
}

// Steps that were not supplied are skipped. `documents` gets no such test and has to be set, since
// calling an empty std::function throws.
void call(const std::function<void()>& step) {
    if (step) {
        step();
    }
}

} // namespace

SettingsScreenModel::SettingsScreenModel(Dependencies dependencies) : m_dependencies(std::move(dependencies)) {}

bool SettingsScreenModel::switchValue(SettingsSwitch which) const {
    return m_dependencies.settings.boolean(rowOf(which).key);
}

void SettingsScreenModel::setSwitch(SettingsSwitch which, bool on) {
    const auto& row = rowOf(which);
    m_dependencies.settings.set(row.key, on);
    // The step takes no argument, so the new value has to be in the settings before it runs.
    if (which == SettingsSwitch::shareFiles) {
        call(m_dependencies.updateServerState);
    }
    m_dependencies.analytics.track(on ? row.eventOn : row.eventOff);
    if (which == SettingsSwitch::shareFiles && m_dependencies.setIdleInhibited) {
        m_dependencies.setIdleInhibited(on);
    }
    if (which == SettingsSwitch::downloadOverWifi) {
        call(m_dependencies.restartActiveDownloads);
    }
}

std::optional<std::string> SettingsScreenModel::footerText(int section, ServerState state) {
    if (section == SHARING_SECTION) {
        switch (state) {
        case ServerState::enabledNotConnected:
            return std::string(Localized::connectWifiForSharing());
        case ServerState::enabledNotConnectedError:
            return std::string(Localized::fileSharingStartError());
        case ServerState::disabled:
        case ServerState::enabledConnected:
            return std::nullopt;
        }
    }
    if (section == DOWNLOADS_SECTION) {
        return std::string(Localized::partsExplanation());
    }
    return std::nullopt;
}

bool SettingsScreenModel::isQrRowEnabled(ServerState state) {
    return state == ServerState::enabledConnected;
}

std::string SettingsScreenModel::qrText(const std::string& sharedAddress) {
    return "http://" + sharedAddress;
}

std::vector<std::string> SettingsScreenModel::options(SettingsPicker picker) {
    return picker == SettingsPicker::searchEngine ? searchEngineOptions() : partsOptions();
}

// Rows count from 0 and parts from 1: a stored 8 gives row 7, 0 is held to 1 and gives row 0, and
// 40 is held to 12 and gives row 11.
int SettingsScreenModel::selectedRow(SettingsPicker picker) const {
    auto& settings = m_dependencies.settings;
    if (picker == SettingsPicker::searchEngine) {
        // The picker shows the engine the browser will use (Google for a stored value
        // outside the three); the options follow the engines' order.
        return static_cast<int>(SearchEngine(settings).chosen());
    }
    // The engine reads the number of parts held within 1 … 12.
    return static_cast<int>(std::clamp<std::int64_t>(settings.integer(SettingsKey::chunkNumber), 1, 12) - 1);
}

// Indexing is unchecked and relies on `selectedRow` staying within the options, which for parts
// the clamp to 1 … 12 ensures.
std::string SettingsScreenModel::label(SettingsPicker picker) const {
    return options(picker)[static_cast<std::size_t>(selectedRow(picker))];
}

void SettingsScreenModel::choose(SettingsPicker picker, int row) {
    // `options` returns a copy; binding it to a const reference keeps that copy, and `text` which
    // refers into it, alive to the end of the function.
    const auto& choices = options(picker);
    if (row < 0 || row >= static_cast<int>(choices.size())) {
        return;
    }
    const auto& text = choices[static_cast<std::size_t>(row)];
    if (picker == SettingsPicker::searchEngine) {
        // The row itself is stored, so reordering the engine names would change what already saved
        // numbers mean.
        m_dependencies.settings.set(SettingsKey::searchEngine, std::int64_t{row});
        m_dependencies.analytics.track("Search Engine Changed", {{"name", text}});
    } else {
        // The inverse of `selectedRow`: row 7 stores 8.
        m_dependencies.settings.set(SettingsKey::chunkNumber, std::int64_t{row + 1});
        m_dependencies.analytics.track("Part Number Changed", {{"no", row + 1}});
    }
}

std::string SettingsScreenModel::downloadFolderLabel() const {
    return DownloadFolder::label(m_dependencies.settings.stringList(SettingsKey::downloadFolder),
                                 Localized::documents());
}

std::filesystem::path SettingsScreenModel::downloadFolderToOpen() const {
    const auto documents = m_dependencies.documents();
    auto folder = DownloadFolder::folderPath(
        DownloadFolder::usableComponents(m_dependencies.settings.stringList(SettingsKey::downloadFolder), documents),
        documents);
    std::error_code error;
    // Climbs one level at a time: from Documents/a/b with b missing it stops at Documents/a.
    // Documents ends the climb even if it does not exist itself, and the error code makes an
    // unreadable path count as no folder instead of throwing.
    while (folder != documents && !std::filesystem::is_directory(folder, error)) {
        folder = folder.parent_path();
    }
    return folder;
}

tl::expected<void, DownloadFolderError> SettingsScreenModel::saveDownloadFolder(const std::filesystem::path& chosen) {
    auto components = DownloadFolder::componentsFor(chosen, m_dependencies.documents());
    if (!components) {
        return tl::unexpected(components.error());
    }
    m_dependencies.settings.set(SettingsKey::downloadFolder, std::move(*components));
    return {};
}

} // namespace vorn
