// vorn-fetch: one download through the engine, without a window, with the application's
// own storage (the XDG folders under HOME). The benchmarks and the end-to-end tests run it.
//
//   vorn-fetch [--parts N] [--verbose] URL
//
// It writes the launch's setting defaults and restores the stored downloads. When the
// newest stored download of URL is not completed, it is connected again (resumed);
// otherwise "chunkNumber" is set to N (when given) and a new download of URL starts.
// Progress goes to stderr, a few lines a second; the engine's own log only with
// --verbose. At the end stdout gets exactly one JSON line:
//   {"status":"completed","path":…,"bytes":N,"seconds":S,"mergeSeconds":M,"parts":P}  exit 0
//   {"status":"fail","reason":…,"path":…,"bytes":N,"seconds":S,"parts":P}            exit 1
//   {"status":"paused","path":…,"bytes":N,"seconds":S,"parts":P}          exit 130 or 143
// "bytes" is the size of the finished file, or the bytes the parts hold otherwise.
// While another process (the app, or another vorn-fetch) owns the data folder, it prints
// the fail line with the reason "another Vorn process is using this data folder" and
// exits 1 without touching anything there.
// SIGINT and SIGTERM pause the download (its bytes become pieces) and save it; a later
// run resumes it.
#include "core/services/Alert.h"
#include "core/app/Engine.h"
#include "core/app/LaunchDefaults.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/DataFolderLock.h"
#include "core/foundation/Debug.h"
#include "core/foundation/OpenFileLimit.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Queue.h"
#include "core/foundation/RunLoop.h"
#include "core/foundation/Settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <numeric>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vorn::DownloadStatus;
using vorn::DownloadTask;

/// How long the pauses before leaving may take.
constexpr auto QUIT_DEADLINE = 5s;
/// At most this many progress lines a second.
constexpr auto PROGRESS_INTERVAL = 500ms;

struct Arguments {
    std::optional<int> parts;
    bool verbose = false;
    std::string url;
};

std::optional<Arguments> parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--verbose") {
            arguments.verbose = true;
        } else if (argument == "--parts" && index + 1 < argc) {
            const std::string value = argv[++index];
            int parts = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parts);
            if (error != std::errc() || end != value.data() + value.size() || parts < 1 || parts > 12) {
                return std::nullopt;
            }
            arguments.parts = parts;
        } else if (argument.starts_with("--") || !arguments.url.empty()) {
            return std::nullopt;
        } else {
            arguments.url = argument;
        }
    }
    if (arguments.url.empty()) {
        return std::nullopt;
    }
    return arguments;
}

void say(const std::string& line) {
    std::cerr << "vorn-fetch: " << line << std::endl;
}

const char* statusName(DownloadStatus status) {
    switch (status) {
    case DownloadStatus::active:
        return "active";
    case DownloadStatus::connecting:
        return "connecting";
    case DownloadStatus::paused:
        return "paused";
    case DownloadStatus::fail:
        return "fail";
    case DownloadStatus::finishing:
        return "finishing";
    case DownloadStatus::completed:
        return "completed";
    }
    return "unknown";
}

std::int64_t heldBytes(const DownloadTask& task) {
    const auto values = task.bytesWritten.value();
    return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Keeps the last alert: headless, an alert means the download cannot go on.
class AlertRecorder final : public vorn::AlertPresenter {
public:
    bool present(vorn::Alert alert) override {
        std::lock_guard lock(m_mutex);
        m_last = alert.title + (alert.message.empty() ? "" : ": " + alert.message);
        return true;
    }
    [[nodiscard]] std::optional<std::string> last() const {
        std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_last;
};

/// Keeps the engine's last line that tells of a failure, as the reason of a failed run.
class FailureLines {
public:
    FailureLines() {
        m_sink = vorn::Debug::addSink([this](const std::string& line) {
            if (line.find("fail") != std::string::npos || line.find("Fail") != std::string::npos) {
                std::lock_guard lock(m_mutex);
                m_last = line;
            }
        });
    }
    ~FailureLines() { vorn::Debug::removeSink(m_sink); }
    FailureLines(const FailureLines&) = delete;
    FailureLines& operator=(const FailureLines&) = delete;

    [[nodiscard]] std::string last() const {
        std::lock_guard lock(m_mutex);
        return m_last.empty() ? "the download failed" : m_last;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_last;
    int m_sink = 0;
};

/// SIGINT and SIGTERM are taken by a thread of their own (blocked everywhere else
/// before any other thread exists), which hands them to the main queue.
class QuitSignals {
public:
    QuitSignals() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
    }
    void start(std::function<void(int)> received) {
        std::thread([set = m_set, received = std::move(received)] {
            int signal = 0;
            while (sigwait(&set, &signal) == 0) {
                vorn::Queue::main()->async([received, signal] { received(signal); });
            }
        }).detach();
    }

private:
    sigset_t m_set{};
};

/// The newest download of `url` (the highest id) that is not completed.
std::shared_ptr<DownloadTask> unfinishedDownload(const vorn::DownloadManager& manager, const std::string& url) {
    for (auto entry = manager.downloadTasks.rbegin(); entry != manager.downloadTasks.rend(); ++entry) {
        const auto& task = entry->second;
        if ((task->url == url || task->url == "http://" + url) && task->status.value() != DownloadStatus::completed) {
            return task;
        }
    }
    return nullptr;
}

/// Writes the one result line; the engine writes nothing to stdout, so it stands alone there.
void writeResult(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printResult(const std::string& status, const std::shared_ptr<DownloadTask>& task, Clock::time_point start,
                 const std::optional<std::string>& reason, std::optional<double> mergeSeconds) {
    nlohmann::json line = {{"status", status}};
    if (reason) {
        line["reason"] = *reason;
    }
    std::int64_t bytes = 0;
    if (task) {
        line["path"] = task->fileURL().string();
        std::error_code error;
        const auto size = std::filesystem::file_size(task->fileURL(), error);
        bytes = status == "completed" && !error ? static_cast<std::int64_t>(size) : heldBytes(*task);
    }
    line["bytes"] = bytes;
    line["seconds"] = secondsSince(start);
    if (mergeSeconds) {
        line["mergeSeconds"] = *mergeSeconds;
    }
    line["parts"] = task ? task->chunks.value() : 0;
    // The line is for reading: a name or folder that is not UTF-8 shows U+FFFD where its
    // bad bytes are (the file itself keeps them).
    writeResult(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    vorn::raiseOpenFileLimit();
    QuitSignals signals;
    const auto arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::cerr << "usage: vorn-fetch [--parts N] [--verbose] URL   (N from 1 to 12)\n";
        return 2;
    }

    // Before anything in the data folder is opened: another process that owns it would
    // meet our ids, pieces and record writes.
    auto ownership = vorn::DataFolderLock::acquire(vorn::Paths::applicationSupport());
    if (!ownership) {
        say(ownership.error().message);
        printResult("fail", nullptr, start, ownership.error().message, std::nullopt);
        return 1;
    }

    auto loop = vorn::RunLoop::installAsMain();
    vorn::Debug::setStderrEnabled(arguments->verbose);
    FailureLines failures;
    auto alerts = std::make_shared<AlertRecorder>();
    vorn::AlertPresenter::install(alerts);
    vorn::Engine engine;
    vorn::writeLaunchDefaults(engine.settings(), std::chrono::system_clock::now());

    auto* manager = &engine.downloadManager();
    manager->restoreDownloads();
    // Restored downloads wait, not ready, until the background transfers are attached.
    loop->runUntil(
        [&] {
            return std::all_of(manager->downloadTasks.begin(), manager->downloadTasks.end(),
                               [](const auto& entry) { return entry.second->isReady; });
        },
        10s);

    std::shared_ptr<DownloadTask> task = unfinishedDownload(*manager, arguments->url);
    if (task) {
        const auto length = task->contentLength.value();
        say("resuming download " + std::to_string(task->id) + " (" + statusName(task->status.value()) + ", " +
            std::to_string(heldBytes(*task)) + " of " + (length ? std::to_string(*length) : "?") + " bytes held)");
        task->connect();
    } else {
        if (arguments->parts) {
            engine.settings().set(vorn::SettingsKey::chunkNumber, std::int64_t{*arguments->parts});
        }
        const auto id = manager->addDownload(arguments->url, std::nullopt, std::nullopt, false, false, std::nullopt);
        if (id) {
            task = manager->downloadTasks.at(*id);
            say("started download " + std::to_string(*id));
        }
    }

    int quitSignal = 0;
    bool left = false;
    signals.start([&](int signal) {
        if (quitSignal != 0) {
            return;
        }
        quitSignal = signal;
        say(std::string("leaving on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
        manager->prepareToQuit(QUIT_DEADLINE, [&] { left = true; });
    });

    std::optional<Clock::time_point> finishingSince;
    std::optional<double> mergeSeconds;
    auto lastStatus = task ? std::optional<DownloadStatus>(task->status.value()) : std::nullopt;
    auto lastProgress = Clock::now();
    std::int64_t lastHeld = task ? heldBytes(*task) : 0;
    const auto report = [&] {
        const auto current = task->status.value();
        if (current != lastStatus) {
            lastStatus = current;
            say(std::string("status ") + statusName(current));
            if (current == DownloadStatus::finishing) {
                finishingSince = Clock::now();
            } else if (current == DownloadStatus::completed && finishingSince) {
                mergeSeconds = secondsSince(*finishingSince);
            }
        }
        if (current == DownloadStatus::active && Clock::now() - lastProgress >= PROGRESS_INTERVAL) {
            const auto held = heldBytes(*task);
            const double elapsed = std::chrono::duration<double>(Clock::now() - lastProgress).count();
            const auto length = task->contentLength.value().value_or(0);
            char line[160];
            std::snprintf(line, sizeof line, "progress %.1f%% (%lld of %lld bytes), %.1f MB/s",
                          length > 0 ? 100.0 * static_cast<double>(held) / static_cast<double>(length) : 0.0,
                          static_cast<long long>(held), static_cast<long long>(length),
                          static_cast<double>(held - lastHeld) / elapsed / 1e6);
            say(line);
            lastHeld = held;
            lastProgress = Clock::now();
        }
    };
    // A failure that the engine answers at once (the fallback to one part) has left
    // "fail" again by the time the loop looks between two items of work.
    const auto finished = [&] {
        if (!task || left) {
            return true;
        }
        report();
        const auto current = task->status.value();
        // A failure is the end only while nothing that could go on is under way.
        const bool settledFail =
            current == DownloadStatus::fail && !task->connectRequest &&
            std::none_of(task->downloadRequests.begin(), task->downloadRequests.end(),
                         [](const auto& part) { return part->status.value() == vorn::DownloadRequestStatus::active; });
        return quitSignal == 0 && (current == DownloadStatus::completed || settledFail ||
                                   current == DownloadStatus::paused || alerts->last());
    };
    while (!loop->runUntil(finished, PROGRESS_INTERVAL)) {
    }

    std::string status = task ? statusName(task->status.value()) : "fail";
    std::optional<std::string> reason;
    if (quitSignal == 0) {
        if (!task) {
            reason = alerts->last().value_or("the download could not start");
        } else if (status != "completed") {
            reason = alerts->last().value_or(failures.last());
            status = "fail";
        }
        // What the failure paused is kept as pieces and saved before leaving.
        if (status != "completed") {
            bool saved = false;
            manager->prepareToQuit(QUIT_DEADLINE, [&] { saved = true; });
            loop->runUntil([&] { return saved; }, 2 * QUIT_DEADLINE);
        }
    }
    engine.shutDown();
    printResult(status, task, start, reason, status == "completed" ? mergeSeconds : std::nullopt);

    vorn::AlertPresenter::install(nullptr);
    vorn::Queue::shutdown();
    if (quitSignal != 0) {
        return 128 + quitSignal;
    }
    return status == "completed" ? 0 : 1;
}
