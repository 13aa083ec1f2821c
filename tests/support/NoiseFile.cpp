/*
 * Generates noise by stepping a 64-bit state and mixing it into each word, so the bytes depend
 * only on seed and size. A failed assertion returns before the rename, leaving `path` as it was.
 */
#include "tests/support/NoiseFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorn::test {

void writeNoiseFile(const std::filesystem::path& path, std::int64_t size, std::uint64_t seed) {
    const auto temporary = path.string() + ".tmp-" + std::to_string(getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // 131072 words of 8 bytes, 1 MiB a block. A size of 2,500,000 is written as 1,048,576 twice,
    // then 402,848.
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t state = seed;
    for (std::int64_t written = 0; written < size;) {
        for (auto& word : block) {
            state += 0x9e3779b97f4a7c15ULL;
            std::uint64_t mixed = state;
            mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
            mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
            word = mixed ^ (mixed >> 31);
        }
        const auto bytes = static_cast<std::size_t>(std::min<std::int64_t>(size - written, 8 * 131072));
        ASSERT_EQ(::write(fd, block.data(), bytes), static_cast<ssize_t>(bytes));
        written += static_cast<std::int64_t>(bytes);
    }
    ::close(fd);
    std::filesystem::rename(temporary, path);
}

void ensureNoiseFile(const std::filesystem::path& path, std::int64_t size, std::uint64_t seed) {
    std::error_code error;
    // On error, as for a missing file, `file_size` returns the largest value, which differs from
    // `size`.
    if (std::filesystem::file_size(path, error) != static_cast<std::uintmax_t>(size)) {
        writeNoiseFile(path, size, seed);
    }
}

} // namespace vorn::test
