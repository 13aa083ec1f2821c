// Takes the picture of the downloads tab during a real twelve-part download: nginx on
// 127.0.0.1 serves a large file slowly, the download is added the way the Add Download
// prompt adds it, and once it has run for a few seconds the window is grabbed.
//
//   DownloadsTabScreenshot <output.png>   (run under xvfb-run; HOME should be a fresh folder)
#include "core/downloads/DownloadEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadTask.h"
#include "core/downloads/DownloadTaskStore.h"
#include "core/foundation/Settings.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"
#include "shell/downloads/DownloadsTab.h"
#include "tests/support/NginxServer.h"
#include "tests/screenshots/ScreenshotSupport.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

using namespace vorn;

// Writes the downloads' records into the object database, so that the list, which is
// bound to the records, shows them.
class DatabaseRecordStore final : public DownloadTaskStore {
public:
    void save(const DownloadEntry& entry) override { m_store.save(entry); }
    void deleteEntry(std::int64_t id, const std::string& creationToken) override {
        (void)m_store.remove(id, creationToken);
    }
    std::vector<DownloadEntry> loadAll() override { return {}; }

private:
    DownloadEntryStore m_store;
};

// Runs the event loop until `done()` or `seconds` pass; true when `done()` held.
using screenshot::waitFor;

std::shared_ptr<DownloadTask> add(const std::string& url) {
    auto manager = DownloadManager::shared();
    const auto id = manager->addDownload(url, std::nullopt, std::nullopt, false, true, std::nullopt);
    return id ? manager->downloadTasks.at(*id) : nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: DownloadsTabScreenshot <output.png>\n";
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vorn"));
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    shell::Theme::apply(application);
    AlertPresenter::install(std::make_shared<shell::QtAlertPresenter>());
    DownloadTaskStore::install(std::make_shared<DatabaseRecordStore>());
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{12});

    // 150 KB/s per connection: twelve parts fetch about 1.8 MB/s of a 60 MB file.
    test::NginxServer server(test::NginxServer::Options{{}, "limit_rate 150k;", 4});
    if (!server.isRunning()) {
        std::cerr << "nginx did not start\n";
        return 1;
    }
    {
        std::ofstream(server.root() / "holiday-photos.zip").close();
        std::filesystem::resize_file(server.root() / "holiday-photos.zip", 60'000'000);
        std::ofstream small(server.root() / "release-notes.pdf", std::ios::binary);
        small << std::string(600'000, 'x');
    }

    shell::MainTabViewController window;
    shell::installDownloadsTab(window, *DownloadManager::shared());
    window.setSelectedIndex(shell::MainTabViewController::downloadsTab);
    window.resize(900, 520);
    window.show();

    const auto finished = add(server.url("/release-notes.pdf"));
    if (!finished || !waitFor([&] { return finished->status.value() == DownloadStatus::completed; }, 60)) {
        std::cerr << "the small download did not complete\n";
        return 1;
    }
    const auto running = add(server.url("/holiday-photos.zip"));
    if (!running || !waitFor([&] { return running->status.value() == DownloadStatus::active; }, 30)) {
        std::cerr << "the large download did not start\n";
        return 1;
    }
    // Long enough for the speed line to show a whole second's measure more than once.
    waitFor([] { return false; }, 5);
    if (running->chunks.value() != 12) {
        std::cerr << "the large download runs in " << running->chunks.value() << " parts\n";
        return 1;
    }
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::cerr << "could not write " << argv[1] << "\n";
        return 1;
    }
    running->pause();
    return 0;
}
