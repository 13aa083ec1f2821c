/*
 * Replaces a file in one step by writing a hidden sibling and renaming it over the destination;
 * the sibling shares the folder because rename cannot cross file systems.
 */
#include "core/foundation/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vorn {

std::filesystem::path temporarySibling(const std::filesystem::path& destination) {
    static std::atomic<unsigned> counter{0};
    // The process id keeps processes apart and the counter keeps calls within one apart, as in
    // ".notes.txt.partial-4711-0".
    auto name = "." + destination.filename().string() + ".partial-" + std::to_string(getpid()) + "-" +
                std::to_string(counter.fetch_add(1));
    return destination.parent_path() / name;
}

bool writeFileAtomically(const std::filesystem::path& destination, std::string_view contents) {
    const auto temporary = temporarySibling(destination);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (ok && left > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        ok = written > 0;
        if (ok) {
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // close comes first so that the descriptor is released after an earlier failure too.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), destination.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
    }
    return ok;
}

} // namespace vorn
