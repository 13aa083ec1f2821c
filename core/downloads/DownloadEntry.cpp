/*
 * Maps the integers of stored records to enum values and replaces those out of range by a default.
 */
#include "core/downloads/DownloadEntry.h"

namespace vorn {

DownloadRequestSessionType RequestEntry::sessionType() const {
    return sessionTypeInternal == static_cast<std::int64_t>(DownloadRequestSessionType::background)
               ? DownloadRequestSessionType::background
               : DownloadRequestSessionType::foreground;
}

DownloadStatus DownloadEntry::status() const {
    const auto first = static_cast<std::int64_t>(DownloadStatus::active);
    const auto last = static_cast<std::int64_t>(DownloadStatus::completed);
    // Relies on active being the lowest enumerator and completed the highest; a status added
    // outside them would read as active.
    if (statusInternal < first || statusInternal > last) {
        return DownloadStatus::active;
    }
    return static_cast<DownloadStatus>(statusInternal);
}

} // namespace vorn
