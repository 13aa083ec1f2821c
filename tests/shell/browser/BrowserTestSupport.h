#pragma once

// What the browser tab's tests share: a fresh HOME, the engine mapping every host to
// 127.0.0.1, a recording browser-screen host and helpers that wait on the page.

#include "core/services/Analytics.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Settings.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/QtMainQueue.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserTabHost.h"
#include "shell/browser/WebView.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::test {

/// The browser screen as the tabs see it: records what they ask and makes real tabs.
class RecordingHost final : public shell::BrowserTabHost {
public:
    explicit RecordingHost(shell::WebViewServices services) : m_services(std::move(services)) {}

    std::string newTab() override {
        const std::string id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + tabs.size());
        auto tab = std::make_unique<shell::WebView>(m_services);
        tab->setId(id);
        tab->setParentViewController(this);
        tab->resize(800, 600);
        tabs[id] = std::move(tab);
        newTabs.push_back(id);
        return id;
    }
    void selectTab(const std::string& id, bool animated) override { selected.emplace_back(id, animated); }
    shell::WebView* webView(const std::string& id) override {
        const auto found = tabs.find(id);
        return found == tabs.end() ? nullptr : found->second.get();
    }
    void showPopupBlockedBanner() override { ++banners; }
    void showBottomBar() override { ++bottomBars; }
    std::string searchEngineHomeURL() override { return homeUrl; }
    std::optional<std::string> capturedUserAgent() override { return captured; }
    QueuePtr serialScheduler() override { return m_scheduler; }
    void updateTabEntryUrl(const std::string& id, const std::optional<std::string>& url) override {
        std::lock_guard lock(m_mutex);
        storedUrls.emplace_back(id, url);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> stored() const {
        std::lock_guard lock(m_mutex);
        return storedUrls;
    }

    std::map<std::string, std::unique_ptr<shell::WebView>> tabs;
    std::vector<std::string> newTabs;
    std::vector<std::pair<std::string, bool>> selected;
    int banners = 0;
    int bottomBars = 0;
    std::string homeUrl = "about:blank";
    std::optional<std::string> captured;

private:
    shell::WebViewServices m_services;
    QueuePtr m_scheduler = Queue::makeSerial("browser-test");
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::optional<std::string>>> storedUrls;
};

/// Runs Qt's event loop until `done` holds or `timeoutMs` has passed; whether it holds.
/// The engine's own work arrives as a chain of events, so the loop waits on them
/// instead of sleeping between rounds as QTest's waits do (which makes every page load
/// seconds slower).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return done();
}

/// Runs `script` in the tab's page and waits for its result.
inline QVariant runScript(shell::WebView& tab, const QString& script, int timeoutMs = 10000) {
    QVariant result;
    auto done = std::make_shared<bool>(false);
    tab.webView()->page()->runJavaScript(script, [&result, done](const QVariant& value) {
        if (!*done) {
            result = value;
            *done = true;
        }
    });
    (void)waitUntil([&] { return *done; }, timeoutMs);
    *done = true; // a late answer finds `result` gone
    return result;
}

/// Loads `url` in the tab and waits for the load to finish.
inline bool loadAndWait(shell::WebView& tab, const QUrl& url, int timeoutMs = 15000) {
    bool finished = false;
    bool ok = false;
    auto connection = QObject::connect(tab.webView()->page(), &QWebEnginePage::loadFinished, [&](bool success) {
        finished = true;
        ok = success;
    });
    tab.load(url);
    (void)waitUntil([&] { return finished; }, timeoutMs);
    QObject::disconnect(connection);
    return finished && ok;
}

/// The open alert dialogs of the application.
inline std::vector<shell::AlertDialog*> openDialogs() {
    std::vector<shell::AlertDialog*> dialogs;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<shell::AlertDialog*>(widget); dialog && dialog->isVisible()) {
            dialogs.push_back(dialog);
        }
    }
    return dialogs;
}

inline void closeDialogs() {
    for (auto* dialog : openDialogs()) {
        dialog->reject();
    }
}

/// Every regular file under `root` whose name is `name`.
inline std::vector<std::filesystem::path> filesNamed(const std::filesystem::path& root, const std::string& name) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && it->path().filename() == name) {
            found.push_back(it->path());
        }
    }
    return found;
}

/// Before the application exists: a fresh HOME, every host mapped to 127.0.0.1, the
/// engine's sandbox off only for root (it refuses to start otherwise).
inline void prepareBrowserTestProcess(const std::filesystem::path& home) {
    pointHomeAt(home);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\"");
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    } else {
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    }
}

} // namespace vorn::test

/// The main of a browser test: `Test` runs in a fresh HOME with the main queue on Qt's loop.
#define VORN_BROWSER_TEST_MAIN(Test)                                                                                   \
    int main(int argc, char** argv) {                                                                                  \
        vorn::test::TemporaryDirectory home;                                                                           \
        vorn::test::prepareBrowserTestProcess(home.path());                                                            \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        QApplication application(argc, argv);                                                                          \
        vorn::Queue::installMain(std::make_shared<vorn::shell::QtMainQueue>());                                        \
        int status = 0;                                                                                                \
        {                                                                                                              \
            Test test(home.path());                                                                                    \
            status = QTest::qExec(&test, argc, argv);                                                                  \
        }                                                                                                              \
        return status;                                                                                                 \
    }
