/*
 * Builds the main window: four tabs that start with placeholders, which setScreen later swaps for
 * real screens. Selecting a tab, by click or by code, runs handleTabSelected, which recolours the
 * titles and clears the downloads badge once the downloads list is in view. The badge has no state
 * of its own: it exists exactly while a label sits at the right side of that tab. The window also
 * registers itself for mainTabController.
 */
#include "shell/app/MainTabViewController.h"

#include "core/foundation/Localized.h"
#include "shell/app/Icons.h"
#include "shell/app/Theme.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn::shell {
namespace {

// The QPointer turns null by itself when the window is destroyed, so no caller gets a dangling
// pointer.
QPointer<MainTabViewController>& mainSlot() {
    static QPointer<MainTabViewController> slot;
    return slot;
}

// The title is a function, not a string, so the text is fetched when a tab is built and not during
// static initialization.
struct TabDescription {
    const std::string& (*title)();
    const char* icon;
    const char* name;
};

// A row's position is its tab index, so the order has to agree with downloadsTab.
const TabDescription TABS[] = {
    {&Localized::browserTabTitle, "globe", "browser"},
    {&Localized::downloadsTitle, "arrow.down.circle", "downloads"},
    {&Localized::filesTabTitle, "folder", "files"},
    {&Localized::settingsTabTitle, "gearshape", "settings"},
};

/// Stands in a tab until its screen is built.
QWidget* makePlaceholder(const TabDescription& tab) {
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("placeholder.") + QLatin1String(tab.name));
    auto* layout = new QVBoxLayout(screen);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::named(tab.icon).pixmap(64, 64, QIcon::Disabled));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QString::fromStdString(tab.title()));
    title->setAlignment(Qt::AlignCenter);
    title->setEnabled(false);
    layout->addStretch();
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addStretch();
    return screen;
}

} // namespace

MainTabViewController::MainTabViewController(QWidget* parent)
    : QMainWindow(parent), m_tabs(new QTabWidget(this)), m_showsDownloadsList([](QWidget*) { return true; }) {
    setObjectName(QStringLiteral("mainTabController"));
    setWindowTitle(QStringLiteral("Vorn"));
    setWindowIcon(Icons::tinted("arrow.down.circle", Theme::systemOrange()));
    // The preferred size, made smaller where the screen is smaller, so that the bar
    // buttons at the right edge are never off screen.
    QSize size(1100, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableSize());
    }
    // A fixed minimum could exceed a small screen: with 600 by 400 available, both the size and
    // the minimum become 600 by 400.
    setMinimumSize(QSize(640, 480).boundedTo(size));
    resize(size);

    m_tabs->setDocumentMode(true);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setIconSize(QSize(20, 20));
    for (const auto& tab : TABS) {
        m_tabs->addTab(makePlaceholder(tab), Icons::selectable(tab.icon, Theme::systemOrange()),
                       QString::fromStdString(tab.title()));
    }
    setCentralWidget(m_tabs);

    // Connected after the tabs are added, so filling the bar counts as no selection; the first
    // colouring is done by hand below. Selecting another tab by click can run the handler twice,
    // which does no harm because a second run changes nothing more.
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainTabViewController::handleTabSelected);
    // A click on the tab that is already selected selects it again, as a tab bar does.
    connect(m_tabs, &QTabWidget::tabBarClicked, this, &MainTabViewController::handleTabSelected);
    colourTabTitles();
    // Ctrl+Q leaves the way closing the window does.
    auto* quit = new QAction(this);
    // The desktop's own binding where its theme names one; Ctrl+Q where none does (the
    // generic theme names none).
    auto keys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (keys.isEmpty()) {
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    }
    quit->setShortcuts(keys);
    // The shortcut also works while another window of the application is active. The action has to
    // be added to a widget for that.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
    mainSlot() = this;
}

MainTabViewController::~MainTabViewController() = default;

// Does nothing while the downloads tab is selected, whichever screen that tab shows.
void MainTabViewController::showDownloadsBadge() {
    auto* bar = m_tabs->tabBar();
    if (bar->count() <= downloadsTab || m_tabs->currentIndex() == downloadsTab) {
        return;
    }
    if (bar->tabButton(downloadsTab, QTabBar::RightSide)) {
        return; // the badge is a value, not a count: one dot whatever the number of starts
    }
    auto* badge = new QLabel(QString::fromUtf8(DOWNLOADS_BADGE));
    badge->setObjectName(QStringLiteral("downloadsBadge"));
    QPalette palette = badge->palette();
    palette.setColor(QPalette::WindowText, Theme::badgeRed());
    badge->setPalette(palette);
    badge->setAutoFillBackground(false);
    bar->setTabButton(downloadsTab, QTabBar::RightSide, badge);
}

// Reads the text back from the label itself; an empty string means there is no badge.
QString MainTabViewController::downloadsBadge() const {
    auto* bar = m_tabs->tabBar();
    if (bar->count() <= downloadsTab) {
        return {};
    }
    const auto* badge = qobject_cast<QLabel*>(bar->tabButton(downloadsTab, QTabBar::RightSide));
    return badge ? badge->text() : QString();
}

int MainTabViewController::selectedIndex() const {
    return m_tabs->currentIndex();
}

void MainTabViewController::setSelectedIndex(int index) {
    m_tabs->setCurrentIndex(index);
}

QWidget* MainTabViewController::screen(int index) const {
    return m_tabs->widget(index);
}

// Takes over the new screen and deletes the old one, so the caller must not pass the widget
// already in place or keep a pointer to the old one. An index out of range or a null screen
// changes nothing.
void MainTabViewController::setScreen(int index, QWidget* screen) {
    if (index < 0 || index >= m_tabs->count() || !screen) {
        return;
    }
    // These are read first because removing the tab discards its icon, title and button.
    const bool selected = m_tabs->currentIndex() == index;
    QWidget* old = m_tabs->widget(index);
    const QIcon icon = m_tabs->tabIcon(index);
    const QString title = m_tabs->tabText(index);
    QWidget* badge = m_tabs->tabBar()->tabButton(index, QTabBar::RightSide);
    if (badge) {
        m_tabs->tabBar()->setTabButton(index, QTabBar::RightSide, nullptr); // keep the dot across the swap
    }
    {
        const QSignalBlocker blocker(m_tabs); // swapping a screen is no selection by the user
        m_tabs->removeTab(index);
        m_tabs->insertTab(index, screen, icon, title);
        // Removing the selected tab makes a neighbour current, so the selection is restored. For
        // another tab Qt keeps it: with tab 2 selected, replacing tab 0 moves the selection to 1
        // and then back to 2.
        if (selected) {
            m_tabs->setCurrentIndex(index);
        }
    }
    if (badge) {
        m_tabs->tabBar()->setTabButton(index, QTabBar::RightSide, badge);
    }
    colourTabTitles();
    // removeTab takes the page out of the tabs without deleting it.
    delete old;
}

void MainTabViewController::setDownloadsListCheck(DownloadsListCheck check) {
    // An empty check falls back to one that accepts any screen, so handleTabSelected can call the
    // member without testing it.
    m_showsDownloadsList = check ? std::move(check) : [](QWidget*) { return true; };
}

void MainTabViewController::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // The signal is sent just for a close that was accepted, and Ctrl+Q arrives here too because
    // it triggers close.
    if (event->isAccepted()) {
        emit closed();
    }
}

void MainTabViewController::handleTabSelected(int index) {
    colourTabTitles();
    auto* bar = m_tabs->tabBar();
    // A click beside the tabs reports -1 and ends here. When the check says that the tab shows
    // something other than the list, the badge stays for a later selection.
    if (index != downloadsTab || bar->count() <= downloadsTab || !m_showsDownloadsList(m_tabs->widget(index))) {
        return;
    }
    if (QWidget* badge = bar->tabButton(downloadsTab, QTabBar::RightSide)) {
        // The bar lets go of the label without deleting it, so it is deleted separately.
        bar->setTabButton(downloadsTab, QTabBar::RightSide, nullptr);
        badge->deleteLater();
    }
}

void MainTabViewController::colourTabTitles() {
    auto* bar = m_tabs->tabBar();
    for (int index = 0; index < bar->count(); ++index) {
        // An invalid colour gives a tab back its normal text colour, which clears the orange from
        // the one selected before.
        bar->setTabTextColor(index, index == bar->currentIndex() ? Theme::systemOrange() : QColor());
    }
}

// Null before the window is made and after it is destroyed.
MainTabViewController* mainTabController() {
    return mainSlot().data();
}

} // namespace vorn::shell
