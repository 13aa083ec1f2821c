/*
 * Holds a data folder for one process through an flock on a file inside it. acquire opens and
 * locks the file, and the returned object owns the descriptor, whose closing releases the lock.
 * The file itself stays in the folder, so its mere presence does not mean that the lock is held.
 */
#include "core/foundation/DataFolderLock.h"

#include "core/foundation/Hash.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vorn {

tl::expected<DataFolderLock, DataFolderLockError> DataFolderLock::acquire(const std::filesystem::path& folder) {
    std::error_code error;
    // The error is not checked here; if the folder is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(folder, error);
    const auto file = folder / FILE_NAME;
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return tl::unexpected(DataFolderLockError{DataFolderLockError::Code::cannotLock,
                                                  "cannot open " + file.string() + ": " + std::strerror(errno)});
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // errno is saved first because close may change it.
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) {
            return tl::unexpected(DataFolderLockError{DataFolderLockError::Code::heldByAnotherProcess, HELD_MESSAGE});
        }
        return tl::unexpected(DataFolderLockError{DataFolderLockError::Code::cannotLock,
                                                  "cannot lock " + file.string() + ": " + std::strerror(reason)});
    }
    return DataFolderLock(fd);
}

std::string DataFolderLock::handOverName(const std::filesystem::path& folder) {
    // "vorn-", eight digits and the terminator take 14 of the 16 bytes.
    char name[16];
    std::snprintf(name, sizeof name, "vorn-%08x", static_cast<unsigned>(fnvHash32(folder.string())));
    return name;
}

// The source is left with -1, so only one object ever closes the descriptor.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        // A lock already held is released before the new one is taken over.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

DataFolderLock::~DataFolderLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

} // namespace vorn
