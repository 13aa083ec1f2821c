/*
 * Unpacks an archive into a target folder, entry by entry, within a disk-space budget. `extract`
 * opens the reader and hands it to `run`, which pulls entries until the end or a stop and passes
 * each to `extractEntry`. That vets the stored name, then makes folders, writes a file or copies a
 * hard link's source. `m_stopReason` is the shared signal: once set, the loop ends, while a
 * refused entry is only counted and the next one follows. File bytes go to a hidden staging file
 * that is renamed when complete, so a half-written entry never carries its real name.
 */
#include "core/files/ArchiveExtraction.h"

#include "core/files/ArchiveEntryPath.h"
#include "core/files/SharePath.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {
namespace {

using Reason = ArchiveExtractionResult::Reason;
using Status = ArchiveExtractionResult::Status;

constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 20;
// How many bytes are written between two looks at the free space.
constexpr std::uint64_t CHECK_EVERY_BYTES = std::uint64_t{8} << 20;

Reason reasonOf(const ArchiveReadError& error) {
    return error.code == ArchiveReadError::Code::password ? Reason::password : Reason::damaged;
}

// Loops because `write` may take fewer bytes than asked. An interrupted call is repeated; a result
// of 0 counts as a failure, since repeating it might never end.
bool writeAll(int fd, const std::byte* data, std::size_t size) {
    while (size > 0) {
        const auto done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// The disk (or the user's quota) has no room left for another item or byte.
bool isOutOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// A new file for an entry's bytes beside its place: a hidden work-file name, never a real one.
int openStaging(const std::filesystem::path& folder, std::string& path) {
    path = temporarySibling(folder / "extract").string();
    // O_EXCL makes the call fail when the name is already taken, even by a link. The file stays
    // private to its owner until the finished entry gets its final mode.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// A folder entry naming the archive's root ("./"), which tar writes first.
bool isTargetItself(std::string_view name) {
    // "./" matches; "../" fails on the ".." test and "/" on the first character.
    return !name.empty() && name.find_first_not_of("./\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.front() == '.';
}

// Removes `folder` and the folders below it when none of them holds anything else.
bool removeEmptyFolders(const std::filesystem::path& folder) {
    std::error_code error;
    bool empty = true;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            // The recursive call stands before `&&` so that it runs even when `empty` is already
            // false: empty folders beside a file are removed too.
            empty = removeEmptyFolders(it->path()) && empty;
        } else {
            empty = false;
        }
    }
    return empty && std::filesystem::remove(folder, error);
}

} // namespace

ArchiveExtraction::ArchiveExtraction(std::filesystem::path target, ArchiveSpaceBudget budget)
    : m_target(std::move(target)), m_budget(std::move(budget)) {}

std::uint64_t ArchiveExtraction::freeBytes() const {
    if (m_budget.freeBytes) {
        return m_budget.freeBytes();
    }
    // Unknown free space counts as 0, so an entry that declares a size above 0 does not fit.
    return freeDiskBytes(m_target).value_or(0);
}

bool ArchiveExtraction::fits(std::uint64_t bytes) const {
    const auto free = freeBytes();
    // The first test keeps the unsigned subtraction from wrapping when less than the reserve is
    // free. With 150 free and a reserve of 100, 50 bytes fit and 51 do not.
    return free >= m_budget.reserveBytes && free - m_budget.reserveBytes >= bytes;
}

void ArchiveExtraction::stop(Reason reason) {
    // The first reason is kept; later calls do not replace it.
    if (m_stopReason == Reason::none) {
        m_stopReason = reason;
    }
}

ArchiveExtractionResult ArchiveExtraction::extract(const std::filesystem::path& archive, ArchiveKind kind,
                                                   const std::filesystem::path& target, ArchiveSpaceBudget budget) {
    auto reader = openArchiveReader(archive, kind);
    if (!reader) {
        Debug::log("Extraction of " + archive.filename().string() + " failed: " + reader.error().message);
        std::error_code error;
        // Nothing has been written yet, and `remove` takes a folder only when it is empty, so a
        // target folder with contents stays.
        return ArchiveExtractionResult{.status = Status::failed,
                                       .reason = reasonOf(reader.error()),
                                       .targetRemoved = std::filesystem::remove(target, error)};
    }
    return ArchiveExtraction(target, std::move(budget)).run(**reader);
}

ArchiveExtractionResult ArchiveExtraction::run(ArchiveReader& reader) {
    ArchiveExtractionResult result;
    std::error_code error;
    // The later containment checks compare real paths, so links in the target's own path are
    // resolved first. On failure `error` is set and the loop below does not run.
    m_target = std::filesystem::canonical(m_target, error);
    m_buffer.resize(BUFFER_BYTES);
    bool passwordSkipped = false;
    if (const auto total = reader.declaredTotalSize(); total && *total > freeBytes()) {
        stop(Reason::space);
    }
    while (m_stopReason == Reason::none && !error) {
        auto entry = reader.next();
        if (!entry) {
            Debug::log("Extraction stopped: " + entry.error().message);
            stop(reasonOf(entry.error()));
            break;
        }
        // A failed `next` is a read error, handled above; a successful one that holds no entry is
        // the end of the archive.
        if (!*entry) {
            break;
        }
        switch (extractEntry(reader, **entry)) {
        case Outcome::written:
            ++result.written;
            break;
        case Outcome::skippedPassword:
            passwordSkipped = true;
            [[fallthrough]];
        case Outcome::skippedUnsafe:
            ++result.skipped;
            Debug::log("Extraction skipped the entry " + (*entry)->name);
            break;
        case Outcome::ignored:
        case Outcome::stopped:
            break;
        }
    }
    if (error) {
        stop(Reason::damaged);
    }
    if (m_stopReason != Reason::none) {
        result.reason = m_stopReason;
    } else if (result.skipped > 0) {
        // One entry skipped for its password outweighs any number of unsafe ones, so the result
        // names the password.
        result.reason = passwordSkipped ? Reason::password : Reason::unsafe;
    }
    if (result.reason == Reason::none) {
        result.status = Status::ok;
    } else {
        // Five files written and one skipped give `partial`; none written gives `failed`. An
        // archive without entries has no reason set and ends as `ok`.
        result.status = result.written > 0 ? Status::partial : Status::failed;
    }
    // After an error `m_target` is no longer a usable path, so nothing is removed then.
    if (result.status == Status::failed && !error) {
        result.targetRemoved = removeEmptyFolders(m_target);
    }
    return result;
}

ArchiveExtraction::Outcome ArchiveExtraction::extractEntry(ArchiveReader& reader, const ArchiveEntry& entry) {
    const auto relative = archiveEntryPath(entry.name);
    // "./" leaves no steps and so has no path. Without this case it would count as skipped, and an
    // otherwise complete extraction would end as `partial`.
    if (!relative && entry.kind == ArchiveEntryKind::folder && isTargetItself(entry.name)) {
        return Outcome::ignored;
    }
    if (!relative) {
        return Outcome::skippedUnsafe;
    }
    switch (entry.kind) {
    case ArchiveEntryKind::folder:
        // Folders are the tree's shape, not its contents: an archive whose files were all
        // refused has written nothing.
        if (makeFolders(*relative).empty()) {
            // An empty path from `makeFolders` means either a refused step or a full disk; the
            // stop reason tells which.
            return m_stopReason == Reason::none ? Outcome::skippedUnsafe : Outcome::stopped;
        }
        return Outcome::ignored;
    case ArchiveEntryKind::hardLink: {
        const auto source = archiveEntryPath(entry.linkTarget);
        // Only files that this run has already written can be a source, so a link to something
        // that was in the target before, or to a later entry, is skipped. Both sides use the
        // cleaned path: "a//b" and "a/b" are the same key.
        if (!source || !m_files.contains(source->string())) {
            return Outcome::skippedUnsafe;
        }
        return copyHardLink(*relative, *source);
    }
    case ArchiveEntryKind::file:
        if (entry.encrypted) {
            return Outcome::skippedPassword;
        }
        return writeFile(reader, *relative, entry);
    case ArchiveEntryKind::symbolicLink:
    case ArchiveEntryKind::other:
        break;
    }
    return Outcome::skippedUnsafe;
}

// Walks `relative` from the target downwards, creating what is missing: "a/b/c" handles a, then
// a/b, then a/b/c. Returns the full path of the last folder, or an empty path on failure. Steps
// that passed are remembered in `m_folders`, so many files in one folder need one check.
std::filesystem::path ArchiveExtraction::makeFolders(const std::filesystem::path& relative) {
    auto current = m_target;
    std::filesystem::path steps;
    for (const auto& step : relative) {
        current /= step;
        steps /= step;
        if (m_folders.contains(steps.string())) {
            continue;
        }
        struct stat info {};
        // `lstat` reports a link as a link, so a link to a folder fails the S_ISDIR test below.
        if (::lstat(current.c_str(), &info) != 0) {
            // EEXIST is accepted because the second `lstat` then examines whatever appeared there
            // in the meantime.
            if (errno != ENOENT || (::mkdir(current.c_str(), 0755) != 0 && errno != EEXIST) ||
                ::lstat(current.c_str(), &info) != 0) {
                // A full disk ends the extraction; it does not make the rest "unsafe".
                if (isOutOfSpace(errno)) {
                    stop(Reason::space);
                }
                return {};
            }
        }
        // Only a real folder is entered: something else in the target (a file, or a link
        // put there from outside meanwhile) ends the entry here.
        if (!S_ISDIR(info.st_mode) || !resolvesInside(m_target, current)) {
            return {};
        }
        m_folders.insert(steps.string());
    }
    return current;
}

// Writes one entry through a staging file in the folder of its final place, so the rename stays
// within one folder. Of the stored mode only the question of whether any execute bit is set
// survives: 0700 becomes 0755 and 0640 becomes 0644.
ArchiveExtraction::Outcome ArchiveExtraction::writeFile(ArchiveReader& reader, const std::filesystem::path& relative,
                                                        const ArchiveEntry& entry) {
    const auto folder = relative.has_parent_path() ? makeFolders(relative.parent_path()) : m_target;
    if (folder.empty()) {
        return m_stopReason == Reason::none ? Outcome::skippedUnsafe : Outcome::stopped;
    }
    const auto place = folder / relative.filename();
    struct stat existing {};
    // A file cannot be renamed over a folder, so this is settled before any bytes are written. An
    // existing file or link is replaced by the rename, and the link is not followed.
    if (::lstat(place.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return Outcome::skippedUnsafe;
    }
    // An undeclared size counts as 0, which only asks that the reserve is still free; the check
    // inside the loop covers the bytes as they come.
    if (!fits(entry.declaredSize.value_or(0))) {
        stop(Reason::space);
        return Outcome::stopped;
    }
    std::string staging;
    const int fd = openStaging(folder, staging);
    if (fd < 0) {
        // A path too long for the work name fails this entry alone.
        if (!isOutOfSpace(errno)) {
            return Outcome::skippedUnsafe;
        }
        stop(Reason::space);
        return Outcome::stopped;
    }
    const auto abandon = [&](Reason reason) {
        ::close(fd);
        ::unlink(staging.c_str());
        stop(reason);
        return Outcome::stopped;
    };
    std::uint64_t written = 0;
    std::uint64_t sinceCheck = 0;
    while (true) {
        auto count = reader.read(m_buffer);
        if (!count) {
            Debug::log("Extraction of " + entry.name + " stopped: " + count.error().message);
            return abandon(reasonOf(count.error()));
        }
        if (*count == 0) {
            break;
        }
        written += *count;
        sinceCheck += *count;
        // The space check above relied on the declared size, so an entry that delivers more ends
        // the extraction as damaged before the extra block is written.
        if (entry.declaredSize && written > *entry.declaredSize) {
            Debug::log("Extraction of " + entry.name + " stopped: more bytes than declared");
            return abandon(Reason::damaged);
        }
        // With full blocks of 1 MiB this looks at the free space after every eighth block.
        if (sinceCheck >= CHECK_EVERY_BYTES) {
            sinceCheck = 0;
            if (freeBytes() <= m_budget.reserveBytes) {
                return abandon(Reason::space);
            }
        }
        if (!writeAll(fd, m_buffer.data(), *count)) {
            return abandon(Reason::space);
        }
    }
    ::fchmod(fd, (entry.mode & 0111) != 0 ? 0755 : 0644);
    if (entry.modificationDate) {
        const auto seconds = std::chrono::system_clock::to_time_t(*entry.modificationDate);
        // The first element is the access time, left as it is; the second is the modification
        // time. They are set after the last write, which would otherwise change the modification
        // time again.
        const timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, {.tv_sec = seconds, .tv_nsec = 0}};
        ::futimens(fd, times);
    }
    // Some file systems report a failed write only on close, so the file is not renamed before
    // this succeeds.
    if (::close(fd) != 0) {
        ::unlink(staging.c_str());
        stop(Reason::space);
        return Outcome::stopped;
    }
    if (::rename(staging.c_str(), place.c_str()) != 0) {
        ::unlink(staging.c_str());
        return Outcome::skippedUnsafe;
    }
    // Recorded only after the rename, so a hard link never finds a source that is not in place.
    m_files.insert(relative.string());
    return Outcome::written;
}

// Gives the second name its own copy of the bytes instead of a real link, so a later change to one
// file leaves the other alone.
ArchiveExtraction::Outcome ArchiveExtraction::copyHardLink(const std::filesystem::path& relative,
                                                           const std::filesystem::path& source) {
    const auto folder = relative.has_parent_path() ? makeFolders(relative.parent_path()) : m_target;
    if (folder.empty()) {
        return m_stopReason == Reason::none ? Outcome::skippedUnsafe : Outcome::stopped;
    }
    const int in = ::open((m_target / source).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    // The checks use the opened descriptor, so they describe the very file that is copied.
    if (in < 0 || ::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (in >= 0) {
            ::close(in);
        }
        return Outcome::skippedUnsafe;
    }
    if (!fits(static_cast<std::uint64_t>(info.st_size))) {
        ::close(in);
        stop(Reason::space);
        return Outcome::stopped;
    }
    std::string staging;
    const int out = openStaging(folder, staging);
    bool copied = out >= 0;
    // One call may copy less than asked, so the rest is asked for again. A result of 0 or -1 with
    // bytes left ends the loop as a failure; an empty source skips the loop and counts as copied.
    for (off_t left = info.st_size; copied && left > 0;) {
        const auto done = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(left), 0);
        copied = done > 0;
        left -= done;
    }
    ::close(in);
    if (out >= 0) {
        ::fchmod(out, info.st_mode & 0755);
        // `close` comes first in the condition so that it also runs after a failed copy.
        copied = ::close(out) == 0 && copied;
    }
    if (!copied || ::rename(staging.c_str(), (folder / relative.filename()).c_str()) != 0) {
        if (out >= 0) {
            ::unlink(staging.c_str());
        }
        stop(Reason::space);
        return Outcome::stopped;
    }
    // The copy can itself be the source of a later hard link.
    m_files.insert(relative.string());
    return Outcome::written;
}

} // namespace vorn
