#pragma once

#include "core/app/SettingsScreenModel.h"
#include "core/files/NetworkHelper.h"
#include "shell/app/AlertCard.h"
#include "shell/settings/PickerTableViewCell.h"

#include <QPointer>
#include <QScrollArea>

#include <filesystem>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QToolButton;

namespace vorn::shell {

class SettingsCellView;

/// What the settings screen works with; collaborators are given, never fetched.
struct SettingsScreenDependencies {
    Settings& settings;
    Analytics& analytics;
    NetworkHelper& sharing;
    /// Pauses and reconnects every active download.
    std::function<void()> restartActiveDownloads;
    /// Tells the screen-saver inhibitor whether sharing is on.
    std::function<void(bool)> setSharingInhibitsIdle;
    /// Clears the browser's history, cookies, cache and tab images, leaving one tab at
    /// the start page.
    std::function<void()> clearHistoryAndCache;
    std::function<std::filesystem::path()> documents;
};

/// The settings tab: one scrolling column of rows in three sections (browser, Wi-Fi file
/// sharing, downloads). Every change is written at once and applied where it must be
/// (sharing, the idle inhibitor, active downloads); the sharing rows follow the sharing
/// state. GUI thread.
class SettingsViewController final : public QScrollArea, private PickerCellDelegate {
    Q_OBJECT

public:
    explicit SettingsViewController(SettingsScreenDependencies dependencies, QWidget* parent = nullptr);
    ~SettingsViewController() override;

    /// The QR row's enabled state and the footers, from the sharing state.
    void refreshControls();
    void updateDownloadFolderLabel();
    /// Stores the chooser's folder; a refused one shows an alert and keeps the old value.
    void saveDownloadFolder(const std::filesystem::path& folder);
    /// Shows the sharing address as a QR code on a card (only while it is reachable).
    void showShareQrCode();
    void showShareHelp();
    /// The confirmation sheet, then the clearing.
    void askToClearHistoryAndCache();
    void chooseDownloadFolder();

    [[nodiscard]] SettingsScreenModel& model() { return m_model; }
    [[nodiscard]] QCheckBox* switchFor(SettingsSwitch which) const;
    [[nodiscard]] SettingsCellView* qrRow() const { return m_qrRow; }
    [[nodiscard]] SettingsCellView* folderRow() const { return m_folderRow; }
    [[nodiscard]] SettingsCellView* clearRow() const { return m_clearRow; }
    [[nodiscard]] PickerTableViewCell* searchEngineCell() const { return m_searchEngineCell; }
    [[nodiscard]] PickerTableViewCell* partsCell() const { return m_partsCell; }
    [[nodiscard]] QLabel* sharingFooter() const { return m_sharingFooter; }
    /// The QR card on screen, if one is.
    [[nodiscard]] AlertCard* qrCard() const { return m_qrCard; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pickerCellDidOpen(PickerTableViewCell& cell) override;
    void pickerCellDidClose(PickerTableViewCell& cell) override;
    void build();
    void presentQrCode(const QString& text, const QImage& image);

    SettingsScreenDependencies m_dependencies;
    SettingsScreenModel m_model;
    std::shared_ptr<NetworkHelperDelegate> m_sharingDelegate;
    std::vector<std::pair<SettingsSwitch, QCheckBox*>> m_switches;
    PickerTableViewCell* m_searchEngineCell = nullptr;
    PickerTableViewCell* m_partsCell = nullptr;
    SettingsCellView* m_clearRow = nullptr;
    SettingsCellView* m_qrRow = nullptr;
    SettingsCellView* m_folderRow = nullptr;
    QLabel* m_sharingFooter = nullptr;
    QPointer<AlertCard> m_qrCard;
    /// The address the card shows: a code made for an older one is dropped.
    QString m_qrText;
};

} // namespace vorn::shell
