#pragma once

#include "core/services/Analytics.h"
#include "core/files/NetworkHelper.h"
#include "core/foundation/DownloadFolder.h"
#include "core/foundation/Settings.h"

#include <tl/expected.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The four switches of the settings screen.
enum class SettingsSwitch { shareFiles, blockPopups, blockAds, downloadOverWifi };

/// The two picker rows of the settings screen.
enum class SettingsPicker { searchEngine, parts };

/// The rules of the settings screen without its widgets: what each switch writes, sends
/// and does, the sections' footers, when the QR row can be chosen, the download-folder
/// label and the pickers' options. The screen reads the store only through it. Main queue.
class SettingsScreenModel {
public:
    struct Dependencies {
        Settings& settings;
        Analytics& analytics;
        /// Brings Wi-Fi sharing up to date after "enableFileServer" changed.
        std::function<void()> updateServerState;
        /// Keeps the screen from blanking while sharing is on.
        std::function<void(bool)> setIdleInhibited;
        /// Pauses and reconnects every active download ("downloadOverWifi" changed).
        std::function<void()> restartActiveDownloads;
        /// Documents, the root every download folder lies in.
        std::function<std::filesystem::path()> documents;
    };

    /// The section that reports the sharing state, and the downloads section.
    static constexpr int SHARING_SECTION = 1;
    static constexpr int DOWNLOADS_SECTION = 2;

    explicit SettingsScreenModel(Dependencies dependencies);

    [[nodiscard]] bool switchValue(SettingsSwitch which) const;
    /// Writes the switch's state, does its work and sends its event, in the screen's order.
    void setSwitch(SettingsSwitch which, bool on);

    /// The footer of `section` in sharing state `state`, none for a section without one.
    [[nodiscard]] static std::optional<std::string> footerText(int section, ServerState state);
    /// The QR row can be chosen only while the server is reachable.
    [[nodiscard]] static bool isQrRowEnabled(ServerState state);
    /// The text the QR card shows and encodes: "http://" and the shared address.
    [[nodiscard]] static std::string qrText(const std::string& sharedAddress);

    /// The picker's options, in order.
    [[nodiscard]] static std::vector<std::string> options(SettingsPicker picker);
    /// The row the stored value selects, as readers use it: a search engine outside the
    /// three is Google; parts are held within 1 … 12.
    [[nodiscard]] int selectedRow(SettingsPicker picker) const;
    /// The label of the picker's row: its selected option.
    [[nodiscard]] std::string label(SettingsPicker picker) const;
    /// The user chose `row`: stores it and sends its event.
    void choose(SettingsPicker picker, int row);

    /// The label of the download folder ("Documents" for Documents itself).
    [[nodiscard]] std::string downloadFolderLabel() const;
    /// The folder the chooser should open at: the stored one, or its nearest existing
    /// parent, or Documents.
    [[nodiscard]] std::filesystem::path downloadFolderToOpen() const;
    /// Stores `chosen` as the download folder. Refused (the stored value kept) for a
    /// folder outside Documents, behind a link out, or gone.
    [[nodiscard]] tl::expected<void, DownloadFolderError> saveDownloadFolder(const std::filesystem::path& chosen);

private:
    Dependencies m_dependencies;
};

} // namespace vorn
