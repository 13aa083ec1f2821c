#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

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

/// Deletes the transfer files in `folder` that no running process owns, among them the
/// files of older builds whose token names no process. Other files are left alone.
/// The number of files deleted.
std::size_t removeUnowned(const std::filesystem::path& folder);

} // namespace TransferFiles
} // namespace vorn::net
