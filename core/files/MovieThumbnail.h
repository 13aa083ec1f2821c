#pragma once

#include <tl/expected.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

/// A small picture in 8-bit RGBA, rows top to bottom, `width * 4` bytes each.
struct ThumbnailImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct MovieThumbnailError {
    enum class Code { unreadable, noVideo, undecodable };
    Code code;
    std::string message;
};

/// One frame of the movie at `path` (a second in, or the first frame of a shorter one),
/// scaled to fit `maxWidth` x `maxHeight` pixels with its proportions kept. Any thread;
/// blocks while it reads and decodes.
[[nodiscard]] tl::expected<ThumbnailImage, MovieThumbnailError> movieThumbnail(const std::filesystem::path& path,
                                                                               int maxWidth, int maxHeight);

} // namespace vorn
