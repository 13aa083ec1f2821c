// The program: the launch sequence, the main window, and a clean way out on closing
// the window, SIGTERM or SIGINT.
#include "core/app/AppDelegate.h"
#include "core/app/Engine.h"
#include "core/foundation/DataFolderLock.h"
#include "core/foundation/Debug.h"
#include "core/foundation/OpenFileLimit.h"
#include "core/foundation/Paths.h"
#include "shell/app/ApplicationLifecycle.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/ProgressOverlayStyle.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/QtProgressOverlay.h"
#include "shell/app/QuitSignals.h"
#include "shell/app/Theme.h"
#include "shell/browser/BrowserDataClearing.h"
#include "shell/browser/BrowserProfile.h"
#include "shell/browser/BrowserScreen.h"
#include "shell/browser/BrowserViewController.h"
#include "shell/common/AfterFirstPaint.h"
#include "shell/downloads/DownloadsTab.h"
#include "shell/files/FileDropImport.h"
#include "shell/files/FileFeatures.h"
#include "shell/files/FilesTab.h"
#include "shell/player/MusicPlayerSetup.h"
#include "shell/settings/SettingsTab.h"

#include "BuildConfig.h"

#include <QApplication>
#include <QPointer>
#include <QLocalServer>
#include <QLocalSocket>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// How long the downloads may take to pause before they are saved.
constexpr auto PAUSE_DEADLINE = 5s;
/// How long the launch waits for the window to be painted before it starts anyway.
constexpr auto LONGEST_WAIT_FOR_WINDOW = 300ms;
/// How long the work before quitting (pausing and saving downloads) may take in all.
constexpr auto QUIT_DEADLINE = 10s;
/// How long a later start keeps trying to reach the owner of the data folder, and how
/// often.
constexpr auto HAND_OVER_PATIENCE = 5s;
constexpr auto HAND_OVER_RETRY = 100ms;

/// What the launch works with: the engine's hand-overs (downloads, Wi-Fi sharing, the
/// work before quitting) and the shell's parts, the music player's media keys among them.
vorn::AppServices applicationServices(vorn::Engine& engine,
                                      std::unique_ptr<vorn::shell::ApplicationLifecycle>& lifecycle,
                                      vorn::shell::MusicPlayerSetup& musicPlayer) {
    auto services = vorn::AppServices::withLocalClients();
    lifecycle = std::make_unique<vorn::shell::ApplicationLifecycle>(engine, services.eventLog);
    lifecycle->wire(services);
    services.setProgressOverlayDarkStyle = [] {
        vorn::shell::setDefaultProgressOverlayStyle(vorn::shell::ProgressOverlayStyle::dark);
    };
    services.setupRemoteCommands = [&musicPlayer] { musicPlayer.setupRemoteCommands(); };
    auto& player = musicPlayer.player();
    services.lifecycle.isPlayerPlaying = [&player] { return player.hasPlayer() && player.isPlaying().value(); };
    services.lifecycle.startPlayerObserver = [&player] { player.startPlayerObserver(); };
    services.lifecycle.stopPlayerObserver = [&player] { player.stopPlayerObserver(); };
    services.lifecycle.updateNowPlayingInfo = [&player] { player.updateNowPlayingInfo(); };
    engine.wireLaunch(services, PAUSE_DEADLINE);
    return services;
}

/// The local socket on which the owner of this data folder takes later starts.
QString instanceServerName() {
    return QString::fromStdString(vorn::DataFolderLock::handOverName(vorn::Paths::applicationSupport()));
}

/// A later start on a data folder that a running Vorn owns: tells it to come forward.
/// False when no Vorn listens (not yet, no longer, or the owner is another tool), with
/// the reason in `error`.
bool handOverToOwner(QString& error) {
    QLocalSocket socket;
    socket.connectToServer(instanceServerName());
    if (!socket.waitForConnected(1000)) {
        error = socket.errorString();
        return false;
    }
    // The owner comes forward on the connection itself and closes it at once, so a write
    // that finds it already closed is no failure.
    socket.write("activate\n");
    socket.waitForBytesWritten(500);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before any thread or file: many downloads of twelve parts need more than the
    // session's usual soft limit on open files.
    vorn::raiseOpenFileLimit();
    // The web engine's sandbox cannot run as root; only then is it switched off.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorn"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorn"));
    QApplication::setApplicationVersion(QString::fromLatin1(vorn::build::VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("vorn"));
    // Leaving is ours to run (the work before quitting), not a side effect of the last
    // window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    // One process owns the data folder; a later start hands over to it, before it opens anything.
    // An owner takes the folder a moment before it listens, and stops listening a moment
    // before it lets go: a start that meets either moment tries again for a while, and
    // owns the folder once the owner has gone.
    const auto folder = vorn::Paths::applicationSupport();
    auto ownership = vorn::DataFolderLock::acquire(folder);
    QString handOverError;
    for (const auto giveUp = std::chrono::steady_clock::now() + HAND_OVER_PATIENCE;
         !ownership && ownership.error().code == vorn::DataFolderLockError::Code::heldByAnotherProcess;
         ownership = vorn::DataFolderLock::acquire(folder)) {
        if (handOverToOwner(handOverError)) {
            return 0;
        }
        if (std::chrono::steady_clock::now() >= giveUp) {
            break;
        }
        std::this_thread::sleep_for(HAND_OVER_RETRY);
    }
    if (!ownership) {
        if (!handOverError.isEmpty()) {
            std::fprintf(stderr, "vorn: the running Vorn cannot be reached: %s\n", qPrintable(handOverError));
        }
        std::fprintf(stderr, "vorn: %s\n", ownership.error().message.c_str());
        return 1;
    }
    QLocalServer laterStarts;
    QLocalServer::removeServer(instanceServerName()); // a socket file left by a killed owner
    if (!laterStarts.listen(instanceServerName())) {
        std::fprintf(stderr, "vorn: later starts cannot reach this window: %s\n",
                     qPrintable(laterStarts.errorString()));
    }
    // Installed first, so that a SIGTERM during the launch waits for the event loop.
    vorn::shell::QuitSignals quitSignals;

    vorn::Queue::installMain(std::make_shared<vorn::shell::QtMainQueue>());
    vorn::shell::Theme::apply(application);
    vorn::AlertPresenter::install(std::make_shared<vorn::shell::QtAlertPresenter>());
    vorn::ProgressOverlay::install(std::make_shared<vorn::shell::QtProgressOverlay>());

    vorn::Engine engine;
    // The music player, the desktop's media keys and panel, and the player screen.
    // VORN_SILENT_AUDIO=1 plays into a silent sink that keeps time like a sound card
    // (end-to-end tests on machines without sound); otherwise the desktop's output.
    vorn::GstAudioPlayerOptions playerOptions;
    if (qEnvironmentVariable("VORN_SILENT_AUDIO") == QLatin1String("1")) {
        playerOptions.audioSink = "fakesink sync=true";
    }
    vorn::shell::MusicPlayerSetup musicPlayer(engine.settings(), playerOptions);
    std::unique_ptr<vorn::shell::ApplicationLifecycle> lifecycle;
    auto delegate = vorn::AppDelegate::create(applicationServices(engine, lifecycle, musicPlayer));

    // The window shows first; the launch (which restores the stored downloads) and the
    // downloads list, which fills from the restored downloads, come once it is on screen.
    // The web profile outlives the window's tabs.
    vorn::shell::BrowserProfile browserProfile;
    vorn::shell::MainTabViewController window;
    musicPlayer.setWindow(window);
    window.show();
    QPointer<vorn::shell::BrowserViewController> browser;
    bool quitting = false;
    std::optional<vorn::shell::FileDropImport> fileDrops;
    vorn::shell::afterFirstPaint(window, LONGEST_WAIT_FOR_WINDOW, [&] {
        if (quitting) {
            return; // leaving before the launch: nothing to restore or to start
        }
        delegate->launch();
        // Files dropped from other applications onto a file manager screen are imported.
        fileDrops.emplace(vorn::Analytics::shared());
        application.installEventFilter(&*fileDrops);
        browser = vorn::shell::installBrowserScreen(window, browserProfile, engine, delegate->services().ruleListStore,
                                                    vorn::Analytics::shared());
        vorn::shell::installDownloadsTab(window, engine.downloadManager());
        auto fileFeatures = vorn::shell::defaultFileFeatureDependencies(vorn::Analytics::shared());
        fileFeatures.playAudio = [&musicPlayer](QWidget&, const std::filesystem::path& file) {
            musicPlayer.openFile(file);
        };
        vorn::shell::installFilesTab(window, vorn::shell::makeFileFeatureHooks(std::move(fileFeatures)));
        vorn::shell::installSettingsTab(window, engine, lifecycle->inhibitor(), [&browserProfile, &browser, &engine] {
            vorn::shell::clearBrowserData(browserProfile, browser, engine.settings());
        });
        // The window is in view already: following it now is the first activation.
        lifecycle->attach(&window, delegate);
    });
    QObject::connect(&laterStarts, &QLocalServer::newConnection, &window, [&] {
        while (auto* connection = laterStarts.nextPendingConnection()) {
            connection->deleteLater();
            window.showNormal();
            window.raise();
            window.activateWindow();
            vorn::Debug::log("A later start came to this window");
        }
    });

    const auto quit = [&] {
        if (quitting) {
            return;
        }
        quitting = true;
        // The quit pauses and saves by itself: hiding the window starts no resignation.
        lifecycle->stop();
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
    // However the loop ended, no request is served past this point, and record writes still
    // queued when the deadline ended the loop are not dropped.
    engine.shutDown();
    if (browser) {
        browser->waitUntilTabRecordsWritten();
    }
    vorn::AlertPresenter::install(nullptr);
    vorn::ProgressOverlay::install(nullptr);
    vorn::Queue::shutdown();
    return status;
}
