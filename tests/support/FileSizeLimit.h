#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace vorn::test {

/// While it lives, writes beyond `bytes` in one file fail with EFBIG, as on a full disk.
/// Only the soft limit is lowered and SIGXFSZ ignored, both restored at the end, so the
/// process may go on to run other tests.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = ::signal(SIGXFSZ, SIG_IGN);
        const rlimit lowered{static_cast<rlim_t>(bytes), m_old.rlim_max};
        m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// False when the limit could not be lowered.
    [[nodiscard]] bool active() const { return m_active; }

private:
    rlimit m_old{};
    sighandler_t m_handler = SIG_DFL;
    bool m_active = false;
};

} // namespace vorn::test
