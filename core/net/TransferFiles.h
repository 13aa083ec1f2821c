#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorn::net {

/// A session's download transfers write their bodies to "transfer-<id>-<token>.tmp" in
/// the session's temporary folder. The token names the process that owns the file
/// ("<pid>.<start time>.<random>", the start time as /proc gives it), so that files left
/// behind by a process that was killed can be told from those of a process still running
/// (the application and a headless tool may share one home).
///
/// Any thread.
namespace TransferFiles {

/// A new token for a session of this process.
[[nodiscard]] std::string makeToken();

/// True when `fileName` is a transfer file whose token names a process that is running
/// now (the same pid with the same start time).
[[nodiscard]] bool isOwnedByRunningProcess(const std::string& fileName);

/// What a download transfer's note says: the request's `transferNote`, where in the
/// resource the body file's first byte lies, and the validators of the answer.
struct TransferNote {
    std::string note;
    std::int64_t firstByte = 0;
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;

    friend bool operator==(const TransferNote&, const TransferNote&) = default;
};

/// The note of `bodyFile`: "<body file name>.note" beside it.
[[nodiscard]] std::filesystem::path notePath(const std::filesystem::path& bodyFile);
/// Writes the note of `bodyFile`; false when it cannot be written (nothing is left then).
bool writeNote(const std::filesystem::path& bodyFile, const TransferNote& note);
/// The note of `bodyFile`; none when there is none or it is not one of ours.
[[nodiscard]] std::optional<TransferNote> readNote(const std::filesystem::path& bodyFile);
/// Deletes the note of `bodyFile`, if any.
void removeNote(const std::filesystem::path& bodyFile);

/// A body file that no running process owns, with its size and its note.
struct Leftover {
    std::filesystem::path bodyFile;
    std::int64_t size = 0;
    std::optional<TransferNote> note;
};
/// The transfer files in `folder` that no running process owns, in no particular order.
[[nodiscard]] std::vector<Leftover> leftovers(const std::filesystem::path& folder);

/// Deletes the transfer files in `folder` that no running process owns, among them the
/// files of older builds whose token names no process, and their notes (also notes whose
/// body file is gone). Other files are left alone.
/// The number of files deleted.
std::size_t removeUnowned(const std::filesystem::path& folder);

} // namespace TransferFiles
} // namespace vorn::net
