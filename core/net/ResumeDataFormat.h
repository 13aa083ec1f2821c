#pragma once

#include "core/net/URLSession.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vorn::net {

/// What our resume data says: the closed file holding the body bytes a stopped download
/// transfer received, and where in the resource they start. Pure functions, any thread.
struct ResumeDataContents {
    std::filesystem::path file;
    /// The number of body bytes in `file`.
    std::int64_t length = 0;
    /// The resource offset of the first byte in `file` (the start of the requested range).
    std::int64_t firstByte = 0;
};

[[nodiscard]] ResumeData encodeResumeData(const ResumeDataContents& contents);
/// None when the bytes are not resume data written by `encodeResumeData`.
[[nodiscard]] std::optional<ResumeDataContents> decodeResumeData(const ResumeData& data);

} // namespace vorn::net
