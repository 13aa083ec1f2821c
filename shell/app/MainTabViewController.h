#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>

class QTabWidget;

namespace vorn::shell {

/// The main window: four tabs in this order, browser, downloads, files and settings,
/// the selected one in orange. A red dot on the downloads tab tells that a download
/// started while the user was elsewhere; it goes when the downloads list is shown.
/// Reachable from anywhere through `mainTabController()`. GUI thread.
class MainTabViewController : public QMainWindow {
    Q_OBJECT

public:
    enum Tab { browserTab = 0, downloadsTab = 1, filesTab = 2, settingsTab = 3 };
    /// Whether the downloads tab's screen is showing the downloads list itself (and not
    /// a screen pushed over it). Given the tab's screen.
    using DownloadsListCheck = std::function<bool(QWidget* downloadsScreen)>;

    /// The badge text of the downloads tab.
    static constexpr const char* DOWNLOADS_BADGE = "\u25CF";

    explicit MainTabViewController(QWidget* parent = nullptr);
    ~MainTabViewController() override;

    /// Shows the dot on the downloads tab, unless that tab is selected. Called each time
    /// a download starts; a second call leaves one dot.
    virtual void showDownloadsBadge();
    /// The downloads tab's badge: "●", or empty when it has none.
    [[nodiscard]] QString downloadsBadge() const;

    [[nodiscard]] int selectedIndex() const;
    void setSelectedIndex(int index);
    /// The screen of tab `index` (a placeholder until its screen is put in); none
    /// outside the tabs.
    [[nodiscard]] QWidget* screen(int index) const;
    /// Puts `screen` in tab `index` in place of the one there (which is deleted); the
    /// tab keeps its title and icon. The controller takes ownership.
    void setScreen(int index, QWidget* screen);
    /// Replaces the check made when the downloads tab is selected. By default the tab's
    /// screen always counts as the list.
    void setDownloadsListCheck(DownloadsListCheck check);

    [[nodiscard]] QTabWidget* tabWidget() const { return m_tabs; }

signals:
    /// The user closed the window.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void handleTabSelected(int index);
    void colourTabTitles();

    QTabWidget* m_tabs;
    DownloadsListCheck m_showsDownloadsList;
};

/// The main window, or none before it is made and after it is gone. GUI thread.
[[nodiscard]] MainTabViewController* mainTabController();

} // namespace vorn::shell
