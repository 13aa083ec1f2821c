/*
 * Turns part starts and byte chunks into finished files in one folder. Callers open a part with
 * beginPart, feed it through receive and end the last one with finish; beginPart completes the
 * part before it. m_fd carries the state: zero or above means a temporary file is open and owned
 * here, -1 means none is. Failures pass through fail, which records the reason and drops that
 * file.
 */
#include "core/files/UploadReceiver.h"

#include "core/files/FreeNamePlacement.h"
#include "core/files/UploadFileName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace vorn {
namespace {

// How many bytes are written between two looks at the room left on the disk.
constexpr std::size_t CHECK_EVERY_BYTES = std::size_t{8} << 20;

// Hidden (not listed by the sharing page) and unlikely to meet a name of the user's.
std::string temporaryName() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[64];
    std::snprintf(text, sizeof text, ".vorn-upload-%016llx.part", static_cast<unsigned long long>(generator()));
    return text;
}

} // namespace

UploadReceiver::UploadReceiver(std::filesystem::path folder, const std::atomic<bool>& stopping,
                               std::function<bool()> keepsReserve)
    : m_folder(std::move(folder)), m_stopping(stopping), m_keepsReserve(std::move(keepsReserve)) {}

UploadReceiver::~UploadReceiver() {
    abandon();
}

bool UploadReceiver::fail(Failure failure, int error) {
    m_failure = failure;
    // `error` came in by value, so a caller's errno is already captured before the close and
    // unlink in abandon can change it.
    m_error = std::error_code(error, std::generic_category());
    abandon();
    return false;
}

void UploadReceiver::abandon() {
    // With no file open this does nothing, so the destructor may follow an earlier abandon or
    // fail.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temporary.c_str());
    }
}

bool UploadReceiver::beginPart(std::string_view sentFileName) {
    if (!completePart()) {
        return false;
    }
    if (sentFileName.empty()) {
        return true;
    }
    if (m_stopping.load()) {
        return fail(Failure::stopped, ECANCELED);
    }
    m_name = uploadFileName(decodedFormFileName(sentFileName));
    for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
        m_temporary = m_folder / temporaryName();
        // O_EXCL refuses an existing path, so no other file is overwritten; only EEXIST leads to
        // another random name, up to 16 tries.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            return fail(Failure::writeFailed, errno);
        }
    }
    return m_fd >= 0 || fail(Failure::writeFailed, EEXIST);
}

bool UploadReceiver::receive(const char* data, std::size_t size) {
    if (m_stopping.load()) {
        return fail(Failure::stopped, ECANCELED);
    }
    // The current part has no file name: its bytes are dropped and the upload goes on.
    if (m_fd < 0) {
        return true;
    }
    // The count runs on across parts, so small files add up to a check too: with parts of 3 MiB,
    // the third crosses 8 MiB and asks.
    m_sinceCheck += size;
    if (m_sinceCheck >= CHECK_EVERY_BYTES && m_keepsReserve) {
        m_sinceCheck = 0;
        if (!m_keepsReserve()) {
            return fail(Failure::writeFailed, ENOSPC);
        }
    }
    while (size > 0) {
        const auto written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return fail(Failure::writeFailed, written < 0 ? errno : EIO);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool UploadReceiver::finish() {
    return completePart();
}

bool UploadReceiver::completePart() {
    if (m_fd < 0) {
        return true;
    }
    // On disk before it gets its name: a file that shows up under its name is whole, and a
    // disk that runs out late says so here.
    if (::fsync(m_fd) != 0) {
        return fail(Failure::writeFailed, errno);
    }
    const int fd = m_fd;
    // Cleared before the close, so that abandon, reached through fail, cannot close the descriptor
    // again; from here on each failure path must unlink the temporary file itself.
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        return fail(Failure::writeFailed, error);
    }
    auto placed = moveToFreeName(m_temporary, m_folder, m_name);
    if (!placed) {
        ::unlink(m_temporary.c_str());
        return fail(Failure::writeFailed, placed.error().value());
    }
    m_saved.push_back(std::move(*placed));
    return true;
}

} // namespace vorn
