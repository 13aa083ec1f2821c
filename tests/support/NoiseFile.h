#pragma once

#include <cstdint>
#include <filesystem>

namespace vorn::test {

/// Writes `size` bytes of reproducible noise (the same for the same seed) to `path`,
/// through a temporary name, so that test processes running at once never see half a
/// file. A failure to write fails the calling test.
void writeNoiseFile(const std::filesystem::path& path, std::int64_t size, std::uint64_t seed);

/// `path` holding `size` bytes of the noise of `seed`: made once, then kept for later
/// test processes and runs (a file of another size is made again).
void ensureNoiseFile(const std::filesystem::path& path, std::int64_t size, std::uint64_t seed);

} // namespace vorn::test
