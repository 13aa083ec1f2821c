// Takes the pictures of the settings tab with Wi-Fi sharing on, served for real on
// 127.0.0.1, and of its QR card; prints "qr-text <text>" once both are written, then keeps
// serving until its standard input ends (so a browser can follow the address).
//
//   SettingsScreenshot <output folder>   (runs offscreen or under xvfb-run; a fresh HOME)
#include "core/files/FileShareServer.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"
#include "shell/settings/QrCodeView.h"
#include "shell/settings/SettingsViewController.h"

#include <QApplication>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTimer>

#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace {

using namespace vorn;

// Reports no network change of its own, so the machine's real connection cannot alter the picture;
// main passes in the one status by hand.
struct NoMonitor final : PathMonitor {
    void start(Handler) override {}
    void cancel() override {}
};

// Renders the widget itself and not the screen, which also works on the offscreen platform. False
// means the picture could not be written.
bool grab(QWidget& widget, const std::filesystem::path& file) {
    return widget.grab().save(QString::fromStdString(file.string()), "PNG");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::cerr << "usage: SettingsScreenshot <output folder>\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    QApplication application(argc, argv);
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    shell::Theme::apply(application);
    // Both settings are stored before the sharing and the screen are made, so these start out with
    // them.
    Settings::shared().set(SettingsKey::enableFileServer, true);
    // The folder is stored as a list of path components below the documents folder; the next line
    // creates the matching Music/Live Recordings 2024 on disk.
    Settings::shared().set(SettingsKey::downloadFolder, std::vector<std::string>{"Music", "Live Recordings 2024"});
    std::filesystem::create_directories(Paths::documents() / "Music" / "Live Recordings 2024");

    // Starts from the real dependencies and replaces just the server, the monitor and the address
    // lookup.
    NetworkHelper::Dependencies dependencies = NetworkHelper::Dependencies::system();
    dependencies.makeServer = [](const std::filesystem::path& folder) {
        auto server = std::make_unique<FileShareServer>(folder);
        // Port 0 lets the system pick a free port, so a run does not collide with another server
        // on the machine.
        server->setPorts({0});
        return server;
    };
    dependencies.makeMonitor = [] { return std::make_unique<NoMonitor>(); };
    dependencies.getWifiAddress = [] { return std::optional<std::string>("127.0.0.1"); };
    // Declared before the window, so it is still alive when the screen that was given it is
    // destroyed.
    auto sharing = NetworkHelper::make(std::move(dependencies));
    sharing->start();
    // Stands in for the monitor's report that a network is available, since NoMonitor will not
    // send one.
    sharing->onPathUpdate(NetworkPathStatus{.satisfied = true});

    shell::MainTabViewController window;
    auto* screen = new shell::SettingsViewController({.settings = Settings::shared(),
                                                      .analytics = *Analytics::shared(),
                                                      .sharing = *sharing,
                                                      .restartActiveDownloads = {},
                                                      .setSharingInhibitsIdle = {},
                                                      .clearHistoryAndCache = {},
                                                      .documents = [] { return Paths::documents(); }});
    window.setScreen(shell::MainTabViewController::settingsTab, screen);
    window.setSelectedIndex(shell::MainTabViewController::settingsTab);
    window.resize(900, 820);
    window.show();

    // Stays 1 until both pictures are written. This value is what main returns; the result of
    // exec() is not used.
    int status = 1;
    // Fires only once exec() runs below, leaving half a second for layout. The QR card gets its
    // own 700 ms afterwards, so the first picture is taken without it.
    QTimer::singleShot(500, [&] {
        std::filesystem::create_directories(output);
        if (!grab(window, output / "settings.png")) {
            QApplication::exit(1);
            return;
        }
        screen->showShareQrCode();
        QTimer::singleShot(700, [&] {
            auto* card = screen->qrCard();
            if (!card || !grab(*card, output / "settings-qr-card.png")) {
                QApplication::exit(1);
                return;
            }
            status = 0;
            // std::endl flushes the line, which matters because the program keeps running and a
            // reader on a pipe would otherwise wait for it.
            std::cout << "qr-text " << card->findChild<shell::QrCodeView*>()->string().toStdString() << std::endl;
            // Serves on until standard input ends.
            auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &application);
            // Input that arrives is read and dropped. A result of 0 is the end of the input and a
            // negative one an error; both end the event loop.
            QObject::connect(input, &QSocketNotifier::activated, [&] {
                char buffer[256];
                if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                    QApplication::quit();
                }
            });
        });
    });
    QApplication::exec();
    // The sharing is stopped first, while the main queue still exists.
    sharing->terminate();
    Queue::shutdown();
    return status;
}
