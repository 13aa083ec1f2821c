#include "core/downloads/PieceMerger.h"

#include "core/foundation/FileHelpers.h"
#include "core/foundation/Hash.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t MERGE_BLOCK_SIZE = 1'000'000;

std::optional<std::int64_t> sizeOf(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const auto size = fs::file_size(path, error);
    if (error) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(size);
}

bool truncateTo(const fs::path& path, std::int64_t size) {
    std::error_code error;
    fs::resize_file(path, static_cast<std::uintmax_t>(size), error);
    return !error;
}

bool createEmpty(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

// Flushes the file and then its folder, so that the rename that follows cannot
// outlive the bytes it names.
bool syncFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    return (::close(fd) == 0) && synced;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

MergeResult broken(const MergeJob& job, std::set<std::size_t> parts, std::string message) {
    removeQuietly(job.workFile);
    if (parts.empty()) {
        for (std::size_t index = 0; index < job.partExpected.size(); ++index) {
            parts.insert(index);
        }
        for (const auto& piece : job.pieces) {
            parts.insert(piece.partIndex);
        }
    }
    return MergeResult{MergeResult::Outcome::broken, std::move(message), {parts.begin(), parts.end()}, {}};
}

MergeResult failed(std::string message) {
    return MergeResult{MergeResult::Outcome::failed, std::move(message), {}, {}};
}

// A folder holding this many files of one name is not worth searching further.
constexpr unsigned long long MOST_NAME_CANDIDATES = 100000;

// Renames the merged file to the destination, or, when an item is there that the
// download may not replace, to the first free numbered name beside it.
std::optional<fs::path> placeMergedFile(const MergeJob& job) {
    if (job.replacesDestination) {
        std::error_code error;
        fs::rename(job.workFile, job.destination, error);
        return error ? std::nullopt : std::optional<fs::path>(job.destination);
    }
    const std::string name = job.destination.filename().string();
    for (unsigned long long k = 0; k < MOST_NAME_CANDIDATES; ++k) {
        const auto candidate = k == 0 ? job.destination : job.destination.parent_path() / numberedFileName(name, k);
        const auto error = renameWithoutReplacing(job.workFile, candidate);
        if (!error) {
            return candidate;
        }
        if (error != std::errc::file_exists) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

fs::path mergeWorkFile(const fs::path& destination, std::string_view creationToken) {
    char mark[9];
    std::snprintf(mark, sizeof mark, "%08x", static_cast<unsigned>(fnvHash32(creationToken)));
    return destination.parent_path() / ("." + destination.filename().string() + "." + mark + ".merging");
}

MergeResult mergePieces(const MergeJob& job, const std::function<void(float)>& progress,
                        const std::atomic<bool>& cancelled) {
    if (job.pieces.empty()) {
        return broken(job, {}, "there are no pieces");
    }
    std::error_code error;
    fs::create_directories(job.destination.parent_path(), error);
    if (!fs::is_directory(job.destination.parent_path(), error)) {
        return failed("cannot create the destination folder");
    }

    std::vector<std::optional<std::int64_t>> sizes;
    sizes.reserve(job.pieces.size());
    for (const auto& piece : job.pieces) {
        sizes.push_back(sizeOf(piece.path));
    }
    // Pieces missing from the front were merged into the work file by an earlier
    // attempt; a piece missing anywhere else is lost.
    const auto firstPresent = std::find_if(sizes.begin(), sizes.end(), [](const auto& size) { return size; });
    const std::size_t merged = static_cast<std::size_t>(firstPresent - sizes.begin());
    std::set<std::size_t> lostParts;
    for (std::size_t index = merged; index < sizes.size(); ++index) {
        if (!sizes[index]) {
            lostParts.insert(job.pieces[index].partIndex);
        }
    }
    const auto workSize = sizeOf(job.workFile);
    if (merged > 0 && !workSize) {
        for (std::size_t index = 0; index < merged; ++index) {
            lostParts.insert(job.pieces[index].partIndex);
        }
    }
    if (!lostParts.empty()) {
        return broken(job, lostParts, "a piece is missing");
    }

    std::int64_t remaining = 0;
    for (std::size_t index = merged; index < sizes.size(); ++index) {
        remaining += *sizes[index];
    }
    std::int64_t alreadyMerged = 0;
    if (merged == 0) {
        if (job.contentLength && remaining != *job.contentLength) {
            // Name the parts whose pieces do not add up to their range.
            std::vector<std::int64_t> partSums(job.partExpected.size(), 0);
            for (std::size_t index = 0; index < sizes.size(); ++index) {
                if (job.pieces[index].partIndex < partSums.size()) {
                    partSums[job.pieces[index].partIndex] += *sizes[index];
                }
            }
            std::set<std::size_t> wrongParts;
            for (std::size_t part = 0; part < partSums.size(); ++part) {
                if (job.partExpected[part] && *job.partExpected[part] != partSums[part]) {
                    wrongParts.insert(part);
                }
            }
            return broken(job, wrongParts, "the pieces do not add up to the content length");
        }
    }
    std::size_t next = merged;
    if (merged == 0) {
        // The first piece becomes the work file by a rename when both lie on one file
        // system: its bytes are not copied (a single piece is never copied at all).
        fs::rename(job.pieces[0].path, job.workFile, error);
        if (!error) {
            alreadyMerged = *sizes[0];
            next = 1;
            if (progress) {
                progress(static_cast<float>(alreadyMerged) / static_cast<float>(std::max<std::int64_t>(remaining, 1)));
            }
        } else if (!createEmpty(job.workFile)) {
            return failed("cannot create the work file");
        }
    } else if (job.contentLength) {
        alreadyMerged = *job.contentLength - remaining;
        if (alreadyMerged < 0 || *workSize < alreadyMerged) {
            std::set<std::size_t> mergedParts;
            for (std::size_t index = 0; index < merged; ++index) {
                mergedParts.insert(job.pieces[index].partIndex);
            }
            return broken(job, mergedParts, "the work file is shorter than the pieces merged into it");
        }
        // A merge cut off in the middle of a piece left some of its bytes behind.
        if (*workSize > alreadyMerged && !truncateTo(job.workFile, alreadyMerged)) {
            return failed("cannot shorten the work file");
        }
    } else {
        alreadyMerged = *workSize;
    }

    const std::int64_t total = merged == 0 ? remaining : alreadyMerged + remaining;
    std::int64_t written = alreadyMerged;
    for (std::size_t index = next; index < job.pieces.size(); ++index) {
        if (cancelled.load()) {
            removeQuietly(job.workFile);
            return MergeResult{MergeResult::Outcome::cancelled, "cancelled", {}, {}};
        }
        const std::int64_t before = written;
        auto appended = appendFileContents(job.pieces[index].path, MERGE_BLOCK_SIZE, job.workFile, written, progress,
                                           std::max<std::int64_t>(total, 1));
        if (!appended) {
            // Back to the last whole piece, so that the next merge can go on from here.
            truncateTo(job.workFile, before);
            return failed("appending a piece failed");
        }
        removeQuietly(job.pieces[index].path);
    }

    const auto finalSize = sizeOf(job.workFile);
    if (!finalSize || (job.contentLength && *finalSize != *job.contentLength)) {
        return broken(job, {}, "the merged file does not have the content length");
    }
    if (!syncFile(job.workFile)) {
        return failed("cannot flush the merged file");
    }
    // A cancel or restart during the last piece must not put this result over the file
    // of the download that follows.
    if (cancelled.load()) {
        removeQuietly(job.workFile);
        return MergeResult{MergeResult::Outcome::cancelled, "cancelled", {}, {}};
    }
    const auto placed = placeMergedFile(job);
    if (!placed) {
        return failed("cannot move the merged file into place");
    }
    syncFolder(job.destination.parent_path());
    return MergeResult{MergeResult::Outcome::completed, {}, {}, *placed};
}

} // namespace vorn
