// The program: the launch sequence, the main window, and a clean way out on closing
// the window, SIGTERM or SIGINT.
#include "core/app/AppDelegate.h"
#include "core/downloads/DatabaseDownloadTaskStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/files/NetworkHelper.h"
#include "core/foundation/Settings.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/ProgressOverlayStyle.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/QuitSignals.h"
#include "shell/app/Theme.h"
#include "shell/downloads/DownloadsTab.h"
#include "shell/player/MusicPlayerSetup.h"

#include "BuildConfig.h"

#include <QApplication>

#include <chrono>

namespace {

using namespace std::chrono_literals;

/// How long the downloads may take to pause before they are saved.
constexpr auto PAUSE_DEADLINE = 5s;
/// How long the work before quitting (pausing and saving downloads) may take in all.
constexpr auto QUIT_DEADLINE = 10s;

/// What the launch works with. The download manager, the music player and Wi-Fi
/// sharing put their hand-overs here, and the download manager its work before
/// quitting, as they arrive.
vorn::AppServices applicationServices() {
    auto services = vorn::AppServices::withLocalClients();
    services.setProgressOverlayDarkStyle = [] {
        vorn::shell::setDefaultProgressOverlayStyle(vorn::shell::ProgressOverlayStyle::dark);
    };
    services.restoreDownloads = [] {
        vorn::DownloadTaskStore::install(std::make_shared<vorn::DatabaseDownloadTaskStore>());
        vorn::DownloadManager::shared()->restoreDownloads();
    };
    services.startNetworkHelper = [] { vorn::NetworkHelper::shared().start(); };
    services.stopNetworkHelper = [] { vorn::NetworkHelper::shared().terminate(); };
    services.beforeQuit = [](std::function<void()> done) {
        vorn::DownloadManager::shared()->prepareToQuit(PAUSE_DEADLINE, std::move(done));
    };
    return services;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorn"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorn"));
    QApplication::setApplicationVersion(QString::fromLatin1(vorn::build::VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorn"));
    // Leaving is ours to run (the work before quitting), not a side effect of the last
    // window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    // Installed first, so that a SIGTERM during the launch waits for the event loop.
    vorn::shell::QuitSignals quitSignals;

    vorn::Queue::installMain(std::make_shared<vorn::shell::QtMainQueue>());
    vorn::shell::Theme::apply(application);
    vorn::AlertPresenter::install(std::make_shared<vorn::shell::QtAlertPresenter>());

    // The music player, the desktop's media keys and panel, and the player screen.
    vorn::shell::MusicPlayerSetup musicPlayer(vorn::Settings::shared());
    auto services = applicationServices();
    services.setupRemoteCommands = [&musicPlayer] { musicPlayer.setupRemoteCommands(); };
    auto delegate = vorn::AppDelegate::create(std::move(services));
    delegate->launch();

    vorn::shell::MainTabViewController window;
    vorn::shell::installDownloadsTab(window);
    musicPlayer.setWindow(window);
    window.show();

    bool quitting = false;
    const auto quit = [&] {
        if (quitting) {
            return;
        }
        quitting = true;
        window.hide();
        delegate->prepareToQuit(QUIT_DEADLINE, [] { QCoreApplication::quit(); });
    };
    QObject::connect(&window, &vorn::shell::MainTabViewController::closed, &application, quit);
    QObject::connect(&quitSignals, &vorn::shell::QuitSignals::received, &application, quit);

    const int status = QApplication::exec();

    // Whatever ended the loop, the events kept so far reach the log.
    if (const auto& analytics = delegate->services().productAnalytics) {
        analytics->flush();
    }
    // Record writes still queued when the deadline ended the loop are not dropped.
    vorn::DownloadManager::shared()->waitUntilSavesWritten();
    // However the loop ended, no request is served past this point (a second stop does nothing).
    vorn::NetworkHelper::shared().terminate();
    vorn::AlertPresenter::install(nullptr);
    vorn::Queue::shutdown();
    return status;
}
