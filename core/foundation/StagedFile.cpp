#include "core/foundation/StagedFile.h"

#include "core/foundation/AtomicFile.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vorn {

StagedFile::StagedFile(std::filesystem::path destination)
    : m_destination(std::move(destination)), m_temporary(temporarySibling(m_destination)) {}

StagedFile::~StagedFile() {
    if (!m_committed) {
        ::unlink(m_temporary.c_str());
    }
}

bool StagedFile::commit() {
    // The writers (stdio, the muxer's own I/O) have closed the file already; a new
    // descriptor is enough to push its pages to disk before the rename makes it visible.
    const int fd = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    m_committed = synced && std::rename(m_temporary.c_str(), m_destination.c_str()) == 0;
    return m_committed;
}

} // namespace vorn
