#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// One piece file and the part it belongs to. A plain value; any thread.
struct MergePiece {
    std::filesystem::path path;
    std::size_t partIndex = 0;
};

/// What one merge works on: a copy taken on the main queue, handed to the merge queue.
struct MergeJob {
    /// Every piece of every part, in file order.
    std::vector<MergePiece> pieces;
    /// The number of bytes each part holds in all, by part index; none when unknown.
    std::vector<std::optional<std::int64_t>> partExpected;
    std::optional<std::int64_t> contentLength;
    std::filesystem::path destination;
    /// The file that grows beside the destination until it is renamed into place.
    std::filesystem::path workFile;
    /// The file at the destination is this download's own earlier result (a
    /// "Redownload"): it is replaced. Otherwise a file found there is never touched and
    /// the merged file takes the next free name beside it.
    bool replacesDestination = false;
};

/// How a merge ended; made on the merge queue, read on the main queue.
struct MergeResult {
    enum class Outcome {
        completed, // the destination holds the whole file; pieces and work file are gone
        failed,    // an append or the rename failed; the work file holds the pieces merged so far and the
                   // other pieces stay, so a later merge continues where this one stopped
        broken,    // pieces are missing or have the wrong sizes: the work file is deleted and the parts in
                   // `partsToFetchAgain` must fetch their ranges again
        cancelled, // stopped on request; the work file is deleted
    };
    Outcome outcome = Outcome::failed;
    std::string message;
    std::vector<std::size_t> partsToFetchAgain;
    /// Where the completed file is: the destination, or the free name it took instead.
    std::filesystem::path placedAt;
};

/// Appends the pieces in order into `job.workFile` (in blocks of 1,000,000 bytes, each
/// piece deleted once appended), checks that the result has the content length when it
/// is known, and renames it over the destination. A failed merge never leaves a wrong
/// file under the destination's name and never loses the means to finish: the work
/// file counts as holding the pieces that are missing from the front of the list.
/// `progress` gets the share merged so far after every block; `cancelled` is checked
/// between pieces. Runs on the merge queue; touches no engine state.
[[nodiscard]] MergeResult mergePieces(const MergeJob& job, const std::function<void(float)>& progress,
                                      const std::atomic<bool>& cancelled);

/// The longest name a download is given: its work file (below) adds 18 bytes around it
/// and a taken name gets a number "(k)", and a file name holds at most 255 bytes.
inline constexpr std::size_t LONGEST_DOWNLOAD_NAME_BYTES = 215;

/// The work file of a download: a hidden name beside its destination, marked with the
/// download's creation token, so that a download of another data folder (where ids start
/// at 1 too) that saves into the same folder never merges into it.
[[nodiscard]] std::filesystem::path mergeWorkFile(const std::filesystem::path& destination,
                                                  std::string_view creationToken);

} // namespace vorn
