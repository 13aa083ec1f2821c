#pragma once

#include <cstdint>

namespace vorn {

/// The status of a download. The numbers are stored in the download records.
enum class DownloadStatus : std::int64_t {
    active = 1,
    connecting = 2,
    paused = 3,
    fail = 4,
    finishing = 5,
    completed = 6,
};

/// The status of one part of a download (not stored). `new_` is the status "new": a
/// part that was planned and has not started yet.
enum class DownloadRequestStatus { new_, paused, active, completed, fail };

/// The session a part's transfers run in. The numbers are stored in the part records.
enum class DownloadRequestSessionType : std::int64_t {
    background = 0,
    foreground = 1,
};

} // namespace vorn
