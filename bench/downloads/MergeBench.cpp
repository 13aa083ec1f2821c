// Measures the merge of a finished download: 1 GiB in twelve pieces on tmpfs, joined into
// the destination. Prints the time per GiB and the peak extra space the merge used.
#include "core/downloads/PieceMerger.h"

#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Counts the blocks open to unprivileged users, in fragment-size units. The figure covers the
// whole filesystem, so anything else writing there during the merge shifts the result.
std::uint64_t freeBytes(const fs::path& folder) {
    struct statvfs info {};
    statvfs(folder.c_str(), &info);
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

void writePiece(const fs::path& path, std::int64_t size, unsigned seed) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<unsigned> block(1 << 18, seed);
    // Writes at most 1 MiB at a time, the size of the block with 4-byte unsigned values. A piece
    // of 89,478,485 bytes takes 85 full blocks and a last one of 349,525.
    for (std::int64_t written = 0; written < size;) {
        const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(size - written, 1 << 20));
        if (::write(fd, block.data(), bytes) != static_cast<ssize_t>(bytes)) {
            break;
        }
        written += static_cast<std::int64_t>(bytes);
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv) {
    // The folder named here is deleted with all it holds, both before the run and after it, so
    // pass one that holds nothing else.
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("/dev/shm/vorn-merge-bench");
    constexpr std::int64_t total = 1LL << 30;
    constexpr int parts = 12;
    fs::remove_all(folder);
    fs::create_directories(folder);
    vorn::MergeJob job;
    job.contentLength = total;
    job.destination = folder / "out" / "file.bin";
    job.workFile = vorn::mergeWorkFile(job.destination, "bench");
    const std::int64_t share = total / parts;
    std::int64_t largest = 0;
    for (int k = 0; k < parts; ++k) {
        // The last piece takes what the division leaves over: eleven pieces of 89,478,485 bytes
        // and one of 89,478,489 add up to exactly 1 GiB.
        const std::int64_t size = k == parts - 1 ? total - share * (parts - 1) : share;
        largest = std::max(largest, size);
        const auto path = folder / ("1." + std::to_string(k) + ".0");
        writePiece(path, size, static_cast<unsigned>(k));
        job.pieces.push_back(vorn::MergePiece{path, static_cast<std::size_t>(k)});
        job.partExpected.push_back(size);
    }
    fs::create_directories(job.destination.parent_path());

    // Taken once the pieces are on disk, so only space the merge itself uses counts as extra.
    const std::uint64_t before = freeBytes(folder);
    std::atomic<bool> done{false};
    // Starts at the baseline and only goes down, so the unsigned subtraction in the report can't
    // wrap.
    std::atomic<std::uint64_t> lowest{before};
    // Samples free space about every 200 us while the merge runs; a dip shorter than that can go
    // unseen. Only this thread writes the minimum, so a separate load and store are enough.
    std::thread watcher([&] {
        while (!done) {
            lowest = std::min(lowest.load(), freeBytes(folder));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::atomic<bool> cancelled{false};
    const auto start = std::chrono::steady_clock::now();
    const auto result = vorn::mergePieces(job, {}, cancelled);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Set after the time is taken, so joining the watcher isn't measured. The join must come
    // before the minimum is reported and the folder removed.
    done = true;
    watcher.join();
    // Checks the outcome and the length of the joined file, not its bytes.
    const bool ok = result.outcome == vorn::MergeResult::Outcome::completed &&
                    fs::file_size(job.destination) == static_cast<std::uintmax_t>(total);
    std::printf("merge of 1 GiB in %d pieces: %.3f s per GiB, peak extra space %.1f MiB (largest piece %.1f MiB), %s\n",
                parts, seconds, static_cast<double>(before - lowest.load()) / (1 << 20),
                static_cast<double>(largest) / (1 << 20), ok ? "ok" : "FAILED");
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
