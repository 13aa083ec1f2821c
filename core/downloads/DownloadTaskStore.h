#pragma once

#include "core/downloads/DownloadStatus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// One part as its record keeps it.
struct DownloadPartSnapshot {
    float progress = 0;
    std::int64_t bytesWritten = 0;
    std::int64_t bytesOnDisk = 0;
    std::int64_t requestId = 0;
    std::int64_t subIndex = 0;
    /// The session of the part's last transfer: the one it leaves while it moves.
    DownloadRequestSessionType sessionType = DownloadRequestSessionType::foreground;

    friend bool operator==(const DownloadPartSnapshot&, const DownloadPartSnapshot&) = default;
};

/// Everything the record of a download holds, copied on the main queue so that the
/// write can run elsewhere.
struct DownloadSnapshot {
    std::int64_t id = 1;
    std::string url;
    std::optional<std::string> referer;
    std::optional<std::string> userAgent;
    std::string savePath;
    std::string fileName;
    std::int64_t chunks = 1;
    bool backgroundOnly = false;
    DownloadStatus status = DownloadStatus::active;
    std::optional<std::int64_t> contentLength;
    std::vector<DownloadPartSnapshot> parts;
    /// Which download the record belongs to beyond its id (ids are given again after a
    /// removal): made with the download and kept across relaunches.
    std::string creationToken;

    friend bool operator==(const DownloadSnapshot&, const DownloadSnapshot&) = default;
};

/// Where downloads keep their records. The engine calls `save` and `deleteEntry` on
/// the download's own serial queue (in the order the download asked), `loadAll` on the
/// main queue at start-up. The default store keeps nothing.
class DownloadTaskStore {
public:
    virtual ~DownloadTaskStore() = default;

    /// Writes the record of `snapshot.id`, creating it when there is none.
    virtual void save(const DownloadSnapshot& snapshot) = 0;
    /// Deletes the record of `id` made by the download `creationToken`; nothing when
    /// there is none.
    virtual void deleteEntry(std::int64_t id, const std::string& creationToken) = 0;
    /// Every stored record, in the store's order.
    virtual std::vector<DownloadSnapshot> loadAll() = 0;

    /// The installed store; until one is installed, one that keeps nothing.
    [[nodiscard]] static std::shared_ptr<DownloadTaskStore> shared();
    static void install(std::shared_ptr<DownloadTaskStore> store);
};

} // namespace vorn
