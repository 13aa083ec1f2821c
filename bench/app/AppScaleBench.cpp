// The application at scale: a HOME of N completed downloads made through real saves, then
// the launch as the program runs it (offscreen), measured from inside.
//
//   AppScaleBench make-home N HOME       N completed downloads (records and files) in HOME
//   AppScaleBench run HOME [--running K --parts P --server-rate R] [--clear-all]
//
// `run` points HOME and the XDG folders at HOME, starts like the program (launch with the
// download restore, the main window with the downloads list) and prints one line per
// figure: start to window (first paint), start to filled list, a downloads-tab click to
// its repaint, the frame time of scrolling through the list, peak RSS, the bytes the start
// and the quit wrote (database file and its WAL, and the process's own write count), the
// quit time, and with --clear-all the time of "Clear All Completed". With --running K it
// first starts K downloads of P parts each from a local nginx paced at R per connection and
// reports the process's CPU per thread over ten seconds while they run.
#include "core/app/AppDelegate.h"
#include "core/app/Engine.h"
#include "core/downloads/DatabaseDownloadTaskStore.h"
#include "core/downloads/DownloadEntryStore.h"
#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadSectionModel.h"
#include "core/downloads/DownloadTask.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Uuid.h"
#include "core/store/Database.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"
#include "shell/common/AfterFirstPaint.h"
#include "shell/downloads/DownloadsListModel.h"
#include "shell/downloads/DownloadsTab.h"
#include "shell/downloads/DownloadsViewController.h"
#include "tests/support/NginxServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace vorn;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void pointHomeAt(const fs::path& home) {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
}

std::uint64_t fileSize(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

// The database file and its write-ahead log, in bytes.
std::pair<std::uint64_t, std::uint64_t> databaseSizes() {
    const fs::path file = Paths::applicationSupport() / Database::FILE_NAME;
    return {fileSize(file), fileSize(fs::path(file.string() + "-wal"))};
}

// A field of /proc/self/status or /proc/self/io, as a number.
std::uint64_t procField(const char* file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stoull(line.substr(name.size() + 1));
        }
    }
    return 0;
}

// CPU ticks by thread name.
std::map<std::string, std::uint64_t> cpuByThread() {
    std::map<std::string, std::uint64_t> ticks;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::string name = text.substr(open + 1, close - open - 1);
        // Threads of one kind share a name up to their number.
        while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-')) {
            name.pop_back();
        }
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        std::uint64_t user = 0;
        std::uint64_t system = 0;
        for (int index = 3; rest >> field; ++index) {
            if (index == 14) {
                user = std::stoull(field);
            } else if (index == 15) {
                system = std::stoull(field);
                break;
            }
        }
        ticks[name] += user + system;
    }
    if (tasks) {
        closedir(tasks);
    }
    return ticks;
}

// Runs the event loop until `done()` or `seconds` pass, sleeping between events (a tick
// every 5 ms looks at `done`), so that the waiting costs no CPU of its own.
bool waitFor(const std::function<bool()>& done, double seconds) {
    const auto start = Clock::now();
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (secondsSince(start) > seconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int makeHome(int count, const fs::path& home) {
    pointHomeAt(home);
    const fs::path folder = Paths::documents();
    DownloadEntryStore store(Database::open(Paths::applicationSupport() / Database::FILE_NAME));
    const auto start = Clock::now();
    for (int index = 1; index <= count; ++index) {
        const std::string name = "file-" + std::to_string(index) + ".bin";
        std::ofstream(folder / name) << "x";
        DownloadEntry entry;
        entry.id = index;
        entry.url = "http://127.0.0.1:9/files/" + name;
        entry.filename = name;
        entry.savePath = "/" + name;
        entry.chunks = 1;
        entry.contentLength = 1;
        entry.setStatus(DownloadStatus::completed);
        entry.creationToken = makeUuidString();
        RequestEntry part;
        part.progress = 1;
        part.bytesWritten = 1;
        part.bytesOnDisk = 1;
        entry.requests.push_back(part);
        store.save(entry);
    }
    std::cout << "made " << count << " completed downloads in " << secondsSince(start) << " s\n";
    return 0;
}

struct RunOptions {
    int running = 0;
    int parts = 12;
    std::string rate = "200k";
    bool clearAll = false;
};

int run(const fs::path& home, const RunOptions& options, int argc, char* argv[]) {
    const auto start = Clock::now();
    pointHomeAt(home);
    const auto sizesBefore = databaseSizes();
    const auto ioBefore = procField("/proc/self/io", "wchar");

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    shell::Theme::apply(application);
    AlertPresenter::install(std::make_shared<shell::QtAlertPresenter>());

    // As the program starts.
    Engine engine;
    auto services = AppServices::withLocalClients();
    services.setupRemoteCommands = [] {};
    engine.wireLaunch(services, std::chrono::seconds(5));
    auto delegate = AppDelegate::create(services);
    shell::MainTabViewController window;
    window.resize(900, 700);

    std::optional<double> windowShown;
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && painted) {
                painted();
            }
            return false;
        }
    } watch;
    watch.painted = [&] {
        if (!windowShown) {
            windowShown = secondsSince(start);
        }
    };
    window.installEventFilter(&watch);
    window.show();
    shell::DownloadsViewController* screen = nullptr;
    double beforeLaunch = 0;
    double launched = 0;
    shell::afterFirstPaint(window, std::chrono::milliseconds(300), [&] {
        beforeLaunch = secondsSince(start);
        delegate->launch();
        launched = secondsSince(start);
        screen = shell::installDownloadsTab(window, engine.downloadManager());
        window.setSelectedIndex(shell::MainTabViewController::downloadsTab);
    });
    waitFor([&] { return screen != nullptr; }, 60);
    const int expected = static_cast<int>(engine.downloadManager().downloadTasks.size());
    waitFor([&] { return screen->model()->rowCount() >= expected; }, 60);
    const double listFilled = secondsSince(start);
    waitFor([] { return false; }, 0.5); // the start settles (first saves, if any)
    engine.downloadManager().waitUntilSavesWritten();
    const auto sizesAfterStart = databaseSizes();
    const auto ioAfterStart = procField("/proc/self/io", "wchar");

    std::cout << "downloads            " << expected << "\n";
    std::cout << "launch s             " << launched - beforeLaunch << " (from " << beforeLaunch << ")\n";
    std::cout << "start to window s    " << windowShown.value_or(-1) << "\n";
    std::cout << "start to list s      " << listFilled << "\n";
    std::cout << "start wrote: database " << static_cast<long long>(sizesAfterStart.first - sizesBefore.first)
              << " B, WAL " << sizesBefore.second << " -> " << sizesAfterStart.second << " B, process "
              << ioAfterStart - ioBefore << " B\n";

    std::unique_ptr<test::NginxServer> server;
    if (options.running > 0) {
        Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{options.parts});
        server =
            std::make_unique<test::NginxServer>(test::NginxServer::Options{{}, "limit_rate " + options.rate + ";", 4});
        for (int index = 0; index < options.running; ++index) {
            const std::string name = "running-" + std::to_string(index) + ".bin";
            std::ofstream(server->root() / name).close();
            fs::resize_file(server->root() / name, 4'000'000'000);
            engine.downloadManager().addDownload(server->url("/" + name), std::nullopt, std::nullopt, false, true,
                                                 std::nullopt);
        }
        waitFor([] { return false; }, 3);
        const auto before = cpuByThread();
        const auto measured = Clock::now();
        waitFor([] { return false; }, 10);
        const double wall = secondsSince(measured);
        const auto after = cpuByThread();
        const double hertz = static_cast<double>(sysconf(_SC_CLK_TCK));
        std::cout << "CPU by thread over " << wall << " s with " << options.running << " x " << options.parts
                  << " parts:\n";
        for (const auto& [name, ticks] : after) {
            const auto earlier = before.contains(name) ? before.at(name) : 0;
            const double share = static_cast<double>(ticks - earlier) / hertz / wall * 100;
            if (share >= 0.5) {
                std::cout << "  " << name << " " << share << " %\n";
            }
        }
    }

    // A click on another tab and back, each painted before the next.
    double worstClick = 0;
    for (int round = 0; round < 5; ++round) {
        window.setSelectedIndex(shell::MainTabViewController::browserTab);
        window.repaint();
        QCoreApplication::processEvents();
        const auto click = Clock::now();
        window.setSelectedIndex(shell::MainTabViewController::downloadsTab);
        window.repaint();
        worstClick = std::max(worstClick, secondsSince(click));
    }
    std::cout << "tab click to paint s " << worstClick << " (worst of 5)\n";

    // Scrolling through the list, one painted frame per step.
    QScrollBar* bar = screen->tableView()->verticalScrollBar();
    double worstFrame = 0;
    double allFrames = 0;
    int frames = 0;
    const int step = std::max(1, bar->maximum() / 200);
    for (int value = 0; value <= bar->maximum(); value += step) {
        const auto frame = Clock::now();
        bar->setValue(value);
        screen->tableView()->viewport()->repaint();
        QCoreApplication::processEvents();
        const double took = secondsSince(frame);
        worstFrame = std::max(worstFrame, took);
        allFrames += took;
        ++frames;
    }
    std::cout << "scroll frame ms      " << (frames ? allFrames / frames * 1000 : 0) << " mean, " << worstFrame * 1000
              << " worst (" << frames << " frames), cells " << screen->cellCount() << "\n";

    if (options.clearAll) {
        const auto clearing = Clock::now();
        screen->clearAllCompleted();
        bool written = false;
        engine.downloadManager().whenSavesWritten([&] { written = true; });
        waitFor([&] { return written && screen->model()->rowCount() <= options.running; }, 60);
        std::cout << "clear all s          " << secondsSince(clearing) << "\n";
    }
    std::cout << "peak RSS MB          " << procField("/proc/self/status", "VmHWM") / 1024.0 << "\n";

    for (auto& [id, task] : engine.downloadManager().downloadTasks) {
        if (task->status.value() == DownloadStatus::active || task->status.value() == DownloadStatus::connecting) {
            task->pause();
        }
    }
    waitFor([] { return false; }, options.running > 0 ? 1 : 0);
    engine.downloadManager().waitUntilSavesWritten();
    const auto sizesBeforeQuit = databaseSizes();
    const auto ioBeforeQuit = procField("/proc/self/io", "wchar");
    const auto quitting = Clock::now();
    bool left = false;
    window.hide();
    delegate->prepareToQuit(std::chrono::seconds(10), [&] { left = true; });
    waitFor([&] { return left; }, 30);
    engine.downloadManager().waitUntilSavesWritten();
    const double quitTime = secondsSince(quitting);
    const auto sizesAfterQuit = databaseSizes();
    std::cout << "quit s               " << quitTime << "\n";
    std::cout << "quit wrote: database " << static_cast<long long>(sizesAfterQuit.first - sizesBeforeQuit.first)
              << " B, WAL " << sizesBeforeQuit.second << " -> " << sizesAfterQuit.second << " B, process "
              << procField("/proc/self/io", "wchar") - ioBeforeQuit << " B\n";
    server.reset();
    AlertPresenter::install(nullptr);
    std::cout.flush();
    std::_Exit(0); // as the program ends once its loop has stopped, without tearing the engine down
}

} // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make-home" && argc == 4) {
        return makeHome(std::stoi(argv[2]), argv[3]);
    }
    if (mode == "run" && argc >= 3) {
        RunOptions options;
        for (int index = 3; index < argc; ++index) {
            const std::string flag = argv[index];
            if (flag == "--clear-all") {
                options.clearAll = true;
            } else if (flag == "--running" && index + 1 < argc) {
                options.running = std::stoi(argv[++index]);
            } else if (flag == "--parts" && index + 1 < argc) {
                options.parts = std::stoi(argv[++index]);
            } else if (flag == "--server-rate" && index + 1 < argc) {
                options.rate = argv[++index];
            }
        }
        int qtArgc = 1;
        return run(argv[2], options, qtArgc, argv);
    }
    std::cerr << "usage: AppScaleBench make-home N HOME | run HOME [--running K] [--parts P] [--server-rate R] "
                 "[--clear-all]\n";
    return 2;
}
