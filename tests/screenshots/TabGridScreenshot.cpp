// Takes the picture of the tab grid: five tabs of local pages (each with its snapshot and
// site icon) and the grid open over the main window, the second tab selected.
//
//   TabGridScreenshot <output.png>   (run under xvfb-run; HOME should be a fresh folder)
#include "core/browser/HistoryEntryStore.h"
#include "core/foundation/Settings.h"
#include "core/store/Database.h"
#include "shell/app/MainTabViewController.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/browser/TabsViewController.h"
#include "shell/browser/TabGridListModel.h"
#include "tests/screenshots/ScreenshotSupport.h"
#include "tests/support/ScriptedServer.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <iostream>

namespace {

using namespace vorn;

using screenshot::waitFor;

// One local page and the look of its icon. The path is also the base of the icon's address: /huts
// has its icon at /huts.png, which both pageHtml and the routes in main rely on.
struct Site {
    std::string path;
    std::string title;
    std::string background;
    std::string accent;
};

// A site icon: a rounded square in the page's accent with its first letter.
std::string iconPng(const Site& site) {
    // The alpha channel and the transparent fill keep the area outside the rounded corners clear;
    // a new QImage holds undefined pixels until it is filled.
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(QString::fromStdString(site.accent)));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(image.rect(), 12, 12);
    QFont font;
    font.setPixelSize(40);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // substr takes one byte, not one character, so a title has to begin with an ASCII letter:
    // "Mountain Huts of the Alps" gives "M".
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromStdString(site.title.substr(0, 1)));
    // The painter has to be finished before the image is read for saving.
    painter.end();
    QByteArray bytes;
    // The buffer writes into the byte array, so the PNG is made in memory and no file is needed.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The title is inserted without escaping. Inside the title element HTML recognises no other tags,
// so the coffee page's angle brackets come back unchanged, and main can compare the tab's title
// with the plain string.
std::string pageHtml(const Site& site) {
    return "<!doctype html><html><head><meta charset='utf-8'><title>" + site.title + "</title><link rel='icon' href='" +
           site.path + ".png'></head><body style='margin:0;font-family:sans-serif;background:" + site.background +
           "'><div style='background:" + site.accent +
           ";color:white;padding:28px 40px;font-size:34px;font-weight:bold'>" + site.title +
           "</div><div style='padding:24px 40px;font-size:20px;line-height:1.6;color:#222'>"
           "<p>A local page served from 127.0.0.1 for the tab grid's picture.</p>"
           "<div style='display:flex;gap:20px;margin-top:30px'>"
           "<div style='flex:1;height:160px;border-radius:14px;background:" +
           site.accent +
           ";opacity:.55'></div><div style='flex:1;height:160px;border-radius:14px;background:" + site.accent +
           ";opacity:.3'></div></div><p style='margin-top:30px'>Timetables, maps and notes.</p></div></body></html>";
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: TabGridScreenshot <output.png>\n";
        return 2;
    }
    screenshot::prepareWebEngineProcess();
    QApplication application(argc, argv);
    screenshot::setUpApplication(application);

    // The titles range from one word to one far longer than the rest, and two hold characters that
    // are special in HTML. The order matters: the first site becomes the home page and the second
    // the selected tab.
    const std::vector<Site> sites{
        {"/rivers", "Rivers & Lakes", "#eef6fb", "#1f78b4"},
        {"/huts", "Mountain Huts of the Alps", "#f4f1ea", "#8c5a2b"},
        {"/trains", "Night Trains: timetables, sleeper cabins and every connection across the continent", "#f3eefa",
         "#6a3d9a"},
        {"/coffee", "Coffee <roasting> notes", "#fbf3ec", "#c0522b"},
        {"/gardens", "Gardens", "#eef8ee", "#33a02c"},
    };
    test::ScriptedServer server;
    for (const Site& site : sites) {
        // The page is built once, here, and the handler owns its copy, so answering a request
        // depends on neither the loop variable nor the list.
        server.route(site.path, [html = pageHtml(site)](const httplib::Request&, httplib::Response& response) {
            response.set_content(html, "text/html; charset=utf-8");
        });
        server.route(site.path + ".png", [png = iconPng(site)](const httplib::Request&, httplib::Response& response) {
            response.set_content(png, "image/png");
        });
    }
    // Makes the first tab open the first site by itself, which is why the loop below loads
    // addresses only from the second tab on.
    Settings::shared().set(SettingsKey::homepageURL, server.url(sites.front().path));

    // Declared before the window so that it outlives the web views, which reach it through a plain
    // pointer.
    shell::BrowserProfile profile;
    shell::MainTabViewController window;
    shell::BrowserScreenServices services;
    services.tab.profile = &profile;
    services.tab.settings = &Settings::shared();
    services.tab.history = std::make_shared<HistoryEntryStore>(Database::shared());
    services.database = Database::shared();
    // Points the search engines and the suggestions at the local server, so the picture needs no
    // outside service.
    services.endpoints = SearchEndpoints{
        .google = server.url(""), .bing = server.url(""), .duckDuckGo = server.url(""), .suggestions = server.url("")};
    auto* screen = new shell::BrowserViewController(std::move(services));
    window.setScreen(shell::MainTabViewController::browserTab, screen);
    window.setSelectedIndex(shell::MainTabViewController::browserTab);
    window.resize(1100, 760);
    // The final grab uses screen coordinates, so the window is put at the corner, where it fits on
    // the screen best.
    window.move(0, 0);
    window.show();

    // Each tab loads while shown, as a user opens it, so that it leaves its snapshot.
    std::vector<std::string> ids;
    for (std::size_t index = 0; index < sites.size(); ++index) {
        // The browser already has one tab at the start, and the first site uses it. Opening a new
        // one for each site would give six tabs, and the check for five cards would fail.
        const std::string id = index == 0 ? screen->currentWebView()->id() : screen->newTab();
        screen->selectTab(id, false);
        shell::WebView* tab = screen->webView(id);
        if (index > 0) {
            tab->load(QUrl(QString::fromStdString(server.url(sites[index].path))));
        }
        // The title alone is not enough: the snapshot and the site icon are files that appear
        // later or separately, and the grid's cards show both. Each tab has up to 30 seconds, and
        // the next is opened only when this one is complete.
        const bool ready = waitFor(
            [&] {
                return tab->title() == QString::fromStdString(sites[index].title) &&
                       std::filesystem::exists(tab->thumbnailFileUrl()) &&
                       std::filesystem::exists(tab->faviconFileUrl());
            },
            30);
        if (!ready) {
            std::cerr << "the page " << sites[index].path << " did not load with its images\n";
            return 1;
        }
        ids.push_back(id);
    }
    // Lets work still under way after the last page settle before the selection changes.
    QTest::qWait(1000);
    // Selected before the grid opens, so that the grid shows the second card as the current one.
    screen->selectTab(ids[1], false);

    auto* grid = shell::TabsViewController::present(*screen);
    // Compares the card count with the tabs opened above, five here; a grid still filling up is
    // given ten seconds.
    if (!waitFor([&] { return grid->cards()->rowCount() == static_cast<int>(ids.size()); }, 10)) {
        std::cerr << "the grid did not show its cards\n";
        return 1;
    }
    // Without a window manager nothing places the dialog: centred over the window.
    grid->move(window.geometry().center() - grid->rect().center());
    // The keyboard's card one to the right of the selected one.
    grid->collectionView()->setCurrentIndex(grid->cards()->index(2));
    // Runs the event loop for a second so that the moved dialog and the keyboard's card are
    // painted before the grab.
    QTest::qWait(1000);
    // Taken from the screen because the grid is a dialog over the main window, and a grab of the
    // window widget alone would leave it out.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, window.x(), window.y(), window.frameGeometry().width(), window.frameGeometry().height());
    if (!shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "could not write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
