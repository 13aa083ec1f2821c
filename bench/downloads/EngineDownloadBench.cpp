// One download through the engine, timed by phase: until every part has bytes, until the
// transfers end, and the merge. For speed work on the transfer and merge paths (perf,
// strace); it keeps nothing and handles no signal. It prints one JSON line in the shape
// bench/run reads, so `bench/run --fetch build/bench/EngineDownloadBench` measures it.
//
//     EngineDownloadBench [--parts N] URL     (HOME and XDG_* should point at a scratch folder)
#include "core/downloads/DownloadManager.h"
#include "core/foundation/RunLoop.h"
#include "core/foundation/Settings.h"
#include "core/foundation/SettingsKeys.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return to == Clock::time_point{} ? -1.0 : std::chrono::duration<double>(to - from).count();
}

} // namespace

int main(int argc, char** argv) {
    int parts = 12;
    std::string url;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--parts" && i + 1 < argc) {
            parts = std::clamp(std::atoi(argv[++i]), 1, 12);
        } else {
            url = argv[i];
        }
    }
    if (url.empty()) {
        std::fprintf(stderr, "usage: EngineDownloadBench [--parts N] URL\n");
        return 2;
    }
    auto loop = vorn::RunLoop::installAsMain();
    vorn::Settings::shared().set(vorn::SettingsKey::chunkNumber, std::int64_t{parts});
    auto manager = vorn::DownloadManager::make();
    vorn::DownloadManager::installShared(manager);

    const auto start = Clock::now();
    const auto id = manager->addDownload(url, std::nullopt, std::nullopt, false, false, std::nullopt);
    if (!id) {
        std::puts("{\"status\":\"fail\"}");
        return 1;
    }
    const auto task = manager->downloadTasks.at(*id);
    Clock::time_point allStarted{};
    Clock::time_point mergeStarted{};
    loop->runUntil(
        [&] {
            const auto status = task->status.value();
            const auto written = task->bytesWritten.value();
            if (allStarted == Clock::time_point{} && written.size() == static_cast<std::size_t>(task->chunks.value()) &&
                std::all_of(written.begin(), written.end(), [](auto bytes) { return bytes > 0; })) {
                allStarted = Clock::now();
            }
            if (status == vorn::DownloadStatus::finishing && mergeStarted == Clock::time_point{}) {
                mergeStarted = Clock::now();
            }
            return status == vorn::DownloadStatus::completed || status == vorn::DownloadStatus::fail;
        },
        std::chrono::hours(1));
    const auto end = Clock::now();
    const bool completed = task->status.value() == vorn::DownloadStatus::completed;
    std::printf("{\"status\":\"%s\",\"path\":\"%s\",\"bytes\":%lld,\"seconds\":%.3f,\"mergeSeconds\":%.3f,\"parts\":%d,"
                "\"allPartsStartedSeconds\":%.3f,\"transferSeconds\":%.3f}\n",
                completed ? "completed" : "fail", task->fileURL().c_str(),
                static_cast<long long>(task->contentLength.value().value_or(0)), secondsBetween(start, end),
                mergeStarted == Clock::time_point{} ? 0.0 : secondsBetween(mergeStarted, end), task->chunks.value(),
                secondsBetween(start, allStarted), secondsBetween(start, mergeStarted));
    std::fflush(stdout);
    // The engine's queues and sessions are left to the process's end.
    std::_Exit(completed ? 0 : 1);
}
