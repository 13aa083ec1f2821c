/*
 * Queries files, finds free names, renames without overwriting and merges one file into another,
 * mostly through direct Linux system calls. The two name finders share one search loop and differ
 * only in where the counter goes. The merge, appendFileContents, opens both files, lets a
 * BlockCopier move one block at a time, counts and reports each block, and removes the source
 * after the flush and the close succeed. A failure while copying or flushing goes through cutBack,
 * which restores the running count and, for a regular destination, its former length.
 */
#include "core/foundation/FileHelpers.h"

#include "core/foundation/Debug.h"
#include "core/foundation/FileName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <memory>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

bool itemExists(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at the item itself, so a link without a target still occupies its name. Any
    // lstat error reads as absent.
    return ::lstat(path.c_str(), &info) == 0;
}

// `path` without trailing separators, so that "Music/" names the folder Music.
std::filesystem::path withoutTrailingSeparator(std::filesystem::path path) {
    // The parent of "Music/" is "Music". The second condition ends the loop at "/", which has no
    // file name and is its own parent.
    while (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

// Tries k = 1, 2, ... until a name is free: with Music and Music(1) present, the result is
// Music(2). A free `item` comes back exactly as given, trailing separator included.
template <typename MakeName> std::filesystem::path firstFreeName(const std::filesystem::path& item, MakeName makeName) {
    if (!itemExists(item)) {
        return item;
    }
    const auto trimmed = withoutTrailingSeparator(item);
    const auto folder = trimmed.parent_path();
    const auto name = trimmed.filename().string();
    for (unsigned long long k = 1;; ++k) {
        auto candidate = folder / makeName(name, k);
        if (!itemExists(candidate)) {
            return candidate;
        }
    }
}

// Owns one descriptor and closes it on every way out; a negative number means that nothing is
// open. Not copyable, since two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    /// Closes now and reports whether the kernel took every write (some file systems
    /// report write errors only here).
    [[nodiscard]] bool close() {
        const int fd = m_fd;
        // Given up before the call, so the destructor does not close the number again when it may
        // already belong to another file.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// `code` is an errno value passed by copy, so the string work here cannot change it.
tl::unexpected<FileError> failure(std::string_view domain, int code, std::string_view what) {
    return tl::unexpected(
        FileError{std::string(domain), code, std::string(what) + ": " + std::generic_category().message(code)});
}

// These errors mean that copy_file_range does not serve this pair of files, so the copy goes on
// with read and write, which report a real fault themselves. Others, such as ENOSPC, end the copy.
bool kernelRefusesCopyRange(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

// Moves bytes from one open file to another, block by block: with copy_file_range while
// the kernel takes it, then through one buffer of block size.
class BlockCopier {
public:
    // `blockSize` must be at least 1: with 0, copyBlock would return 0 at once, which callers take
    // for the end of the source.
    BlockCopier(int input, int output, std::size_t blockSize)
        : m_input(input), m_output(output), m_blockSize(blockSize) {}

    // Copies up to one block; 0 at the end of the source.
    tl::expected<std::size_t, FileError> copyBlock() {
        std::size_t done = 0;
        // Short moves are added up, so a block comes out smaller than m_blockSize only at the end
        // of the source: 250 bytes in blocks of 100 give 100, 100, 50, then 0.
        while (done < m_blockSize) {
            const bool viaCopyRange = m_useCopyRange;
            const auto moved = viaCopyRange ? copyRange(m_blockSize - done) : readAndWrite(m_blockSize - done);
            if (!moved) {
                return tl::unexpected(moved.error());
            }
            // A 0 from copyRange only says that it gave up, and the next round uses readAndWrite.
            // The flag was saved before the call because copyRange clears it.
            if (*moved == 0 && !viaCopyRange) {
                break;
            }
            done += *moved;
        }
        return done;
    }

private:
    tl::expected<std::size_t, FileError> copyRange(std::size_t length) {
        while (true) {
            // Null offsets make the kernel use and advance the descriptors' own positions, so a
            // switch to read and write in the middle of a block continues at the next byte.
            const ssize_t copied = ::copy_file_range(m_input, nullptr, m_output, nullptr, length, 0);
            if (copied > 0) {
                return static_cast<std::size_t>(copied);
            }
            if (copied < 0 && errno == EINTR) {
                continue;
            }
            if (copied < 0 && !kernelRefusesCopyRange(errno)) {
                return failure(FileErrorDomain::WRITE_FAILED, errno, "cannot append to the destination");
            }
            // Refused, or no bytes: some file systems copy nothing although data is left, so
            // the end of the source is confirmed with a plain read.
            m_useCopyRange = false;
            return 0;
        }
    }

    tl::expected<std::size_t, FileError> readAndWrite(std::size_t length) {
        // Allocated at the first plain read and then reused. `length` is at most m_blockSize, so
        // each read fits.
        if (m_buffer.empty()) {
            m_buffer.resize(m_blockSize);
        }
        ssize_t count = -1;
        do {
            count = ::read(m_input, m_buffer.data(), length);
        } while (count < 0 && errno == EINTR);
        if (count < 0) {
            return failure(FileErrorDomain::READ_FAILED, errno, "cannot read the source");
        }
        const auto read = static_cast<std::size_t>(count);
        std::size_t written = 0;
        // write may take fewer bytes than offered; the rest is offered again from where it
        // stopped.
        while (written < read) {
            const ssize_t result = ::write(m_output, m_buffer.data() + written, read - written);
            if (result < 0 && errno == EINTR) {
                continue;
            }
            if (result <= 0) {
                // A write that returns 0 sets no errno, so ENOSPC stands in for it; retrying
                // instead could loop forever.
                return failure(FileErrorDomain::WRITE_FAILED, result < 0 ? errno : ENOSPC,
                               "cannot write to the destination");
            }
            written += static_cast<std::size_t>(result);
        }
        return read;
    }

    int m_input;
    int m_output;
    std::size_t m_blockSize;
    bool m_useCopyRange = true;
    std::vector<char> m_buffer;
};

float heldProgress(std::int64_t count, std::int64_t total) {
    const float value = static_cast<float>(count) / static_cast<float>(total);
    // Written as a negated test because NaN fails every comparison. With a total of 0, a count of
    // 0 gives NaN and so 0, while a count of 5 gives infinity, which is held to 1 below.
    if (!(value >= 0.0f)) { // below zero or not a number
        return 0.0f;
    }
    return std::min(value, 1.0f);
}

} // namespace

std::optional<FileAttributes> fileAttributes(const std::filesystem::path& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        return std::nullopt;
    }
    struct stat info = link;
    FileAttributes attributes;
    attributes.isSymbolicLink = S_ISLNK(link.st_mode);
    // Only a link needs the second call, which replaces the link's data with its target's. A link
    // to a folder thus has isSymbolicLink set and the kind directory.
    if (attributes.isSymbolicLink && ::stat(path.c_str(), &info) != 0) {
        info = link; // a link whose target is missing describes itself
    }
    // stat never returns a link, so symbolicLink comes up only for the link whose target could not
    // be reached.
    attributes.kind = S_ISREG(info.st_mode)   ? FileKind::regular
                      : S_ISDIR(info.st_mode) ? FileKind::directory
                      : S_ISLNK(info.st_mode) ? FileKind::symbolicLink
                                              : FileKind::other;
    attributes.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    attributes.modificationDate =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky;
    // std::filesystem::perms uses the same octal values.
    attributes.permissions = static_cast<std::filesystem::perms>(info.st_mode & 07777);
    return attributes;
}

std::uint64_t fileSize(const std::filesystem::path& path) {
    const auto attributes = fileAttributes(path);
    return attributes ? attributes->size : 0;
}

std::int64_t fileSizeInBytes(const std::filesystem::path& path) {
    return static_cast<std::int64_t>(fileSize(path));
}

bool isDirectory(const std::filesystem::path& path) {
    const auto attributes = fileAttributes(path);
    return attributes && attributes->kind == FileKind::directory;
}

std::optional<std::uint64_t> freeDiskBytes(const std::filesystem::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // f_bavail leaves out blocks reserved for privileged users and counts in units of f_frsize,
    // not f_bsize.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ignored;
    // Takes a file, an empty folder or a link itself, not its target; a folder with content stays.
    // The error_code overload reports failures without throwing.
    std::filesystem::remove(path, ignored);
}

std::string numberedFolderName(std::string_view name, unsigned long long k) {
    return std::string(name) + "(" + std::to_string(k) + ")";
}

std::string numberedFileName(std::string_view name, unsigned long long k) {
    const auto extension = FileName::extension(name);
    auto candidate = numberedFolderName(FileName::deletingExtension(name), k);
    // Without an extension no dot is added either: "README" and 1 give "README(1)".
    if (!extension.empty()) {
        candidate.append(".").append(extension);
    }
    return candidate;
}

std::error_code renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto failed = [] { return std::error_code(errno, std::generic_category()); };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    // These errors can mean that the flag or the call is unsupported, so the fallback is tried.
    // Any other, such as EEXIST for a taken name, goes to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return failed();
    }
    // A file system without the no-replace rename: reserve the name with an exclusive
    // create, then rename over our own reservation.
    const int reserved = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL fails with EEXIST for any item at `to`, a link without a target included, so a taken
    // name gives the same error on both ways.
    if (reserved < 0) {
        return failed();
    }
    ::close(reserved);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // Saved before unlink can change errno. Removing the reservation frees the name again.
        const auto error = failed();
        ::unlink(to.c_str());
        return error;
    }
    return {};
}

std::filesystem::path uniqueFolderURL(const std::filesystem::path& folder) {
    return firstFreeName(folder, numberedFolderName);
}

std::filesystem::path uniqueFileURL(const std::filesystem::path& file) {
    return firstFreeName(file, numberedFileName);
}

tl::expected<void, FileError> appendFileContents(const std::filesystem::path& source, std::size_t blockSize,
                                                 const std::filesystem::path& destination, std::int64_t& runningCount,
                                                 const std::function<void(float)>& progress, std::int64_t total) {
    assert(blockSize > 0 && "a block holds at least one byte");
    // Holds where assert is compiled out: a block of 0 bytes would look like the end of the
    // source, which would then be deleted without having been copied.
    blockSize = std::max<std::size_t>(blockSize, 1);

    FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen()) {
        return tl::unexpected(FileError{std::string(FileErrorDomain::FILE_DOES_NOT_EXIST), -1, {}});
    }
    // Without O_TRUNC the existing bytes stay; the mode applies only to a newly created file and
    // is narrowed by the umask.
    FileDescriptor output(::open(destination.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!output.isOpen()) {
        return failure(FileErrorDomain::WRITE_FAILED, errno, "cannot open the destination");
    }
    struct stat inputInfo {};
    struct stat outputInfo {};
    const bool inputKnown = ::fstat(input.get(), &inputInfo) == 0;
    const bool outputKnown = ::fstat(output.get(), &outputInfo) == 0;
    // Device and inode together identify a file, so the same file is recognised through another
    // path, a symbolic link or a hard link.
    if (inputKnown && outputKnown && inputInfo.st_dev == outputInfo.st_dev && inputInfo.st_ino == outputInfo.st_ino) {
        // Appending a file to itself never ends, and deleting the source would delete the result.
        return failure(FileErrorDomain::WRITE_FAILED, EINVAL, "the source is the destination");
    }
    // Appending through an explicit end offset instead of O_APPEND, which copy_file_range refuses.
    const off_t formerLength = ::lseek(output.get(), 0, SEEK_END);

    const std::int64_t formerCount = runningCount;
    // On failure the destination and the count go back to where they were, so that the
    // destination never holds part of a source.
    const auto cutBack = [&](tl::expected<void, FileError> result) {
        runningCount = formerCount;
        // Only a regular file with a known former length is cut; lseek gives -1 for a pipe, for
        // example.
        if (formerLength >= 0 && outputKnown && S_ISREG(outputInfo.st_mode)) {
            [[maybe_unused]] const int ignored = ::ftruncate(output.get(), formerLength);
        }
        return result;
    };
    const auto report = [&] {
        if (progress) {
            progress(heldProgress(runningCount, total));
        }
    };

    BlockCopier copier(input.get(), output.get(), blockSize);
    bool anyBytes = false;
    off_t blockStart = std::max<off_t>(formerLength, 0);
    while (true) {
        const auto moved = copier.copyBlock();
        if (!moved) {
            return cutBack(tl::unexpected(moved.error()));
        }
        if (*moved == 0) {
            break;
        }
        // Starts writing the block to the disk now, so that the flush below waits only for
        // the last blocks instead of the whole source (a hint: errors show at the flush).
        [[maybe_unused]] const int hinted =
            ::sync_file_range(output.get(), blockStart, static_cast<off_t>(*moved), SYNC_FILE_RANGE_WRITE);
        blockStart += static_cast<off_t>(*moved);
        anyBytes = true;
        // Starting from 300 with a total of 1000, a source of 250 bytes in blocks of 100 counts
        // 400, 500, 550 and reports 0.4, 0.5, 0.55. A read error in the third block sets the count
        // back to 300.
        runningCount += static_cast<std::int64_t>(*moved);
        report();
    }
    // The loop reports only after a moved block, so an empty source gets its single report here.
    if (!anyBytes) {
        report();
    }
    // The source goes only once its bytes are safe: flushed, and the close reported no error.
    if (::fdatasync(output.get()) != 0 && errno != EINVAL && errno != EROFS) {
        // EINVAL and EROFS do not lead here, as fdatasync gives them for files that cannot be
        // synchronised, such as pipes. errno is stored in the error before the ftruncate in
        // cutBack can change it.
        return cutBack(failure(FileErrorDomain::WRITE_FAILED, errno, "cannot flush the destination"));
    }
    // Closed by hand because the destructor drops the result of close.
    if (!output.close()) {
        return failure(FileErrorDomain::WRITE_FAILED, errno, "cannot close the destination");
    }
    // Reached only after every step above succeeded. A source that cannot be removed still counts
    // as merged.
    removeQuietly(source);
    Debug::log("Merged " + source.string());
    return {};
}

} // namespace vorn
