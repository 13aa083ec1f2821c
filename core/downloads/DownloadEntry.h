#pragma once

#include "core/downloads/DownloadStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The stored form of one part of a download. A plain value; any thread.
struct RequestEntry {
    float progress = 0;
    std::int64_t bytesWritten = 0;
    /// The sum of the sizes of the part's pieces.
    std::int64_t bytesOnDisk = 0;
    /// The identifier of the part's last transfer.
    std::int64_t requestId = 0;
    /// The part's piece counter (`subIndex`).
    std::int64_t subChunkIndex = 0;
    /// The stored `DownloadRequestSessionType` of the session its last transfer belongs to.
    std::int64_t sessionTypeInternal = static_cast<std::int64_t>(DownloadRequestSessionType::foreground);

    /// The session of `sessionTypeInternal`: 0 background; 1, and every other value, foreground.
    [[nodiscard]] DownloadRequestSessionType sessionType() const;
    void setSessionType(DownloadRequestSessionType type) { sessionTypeInternal = static_cast<std::int64_t>(type); }

    bool operator==(const RequestEntry&) const = default;
};

/// The stored form of one download, with one `RequestEntry` per part in part order.
/// A plain value; any thread.
///
/// Reading a stored record never fails: a value of another type (or NULL) reads as the
/// field's default; `chunks` outside 1...12 reads as 1; a negative `contentLength` reads
/// as none; negative counts of a part read as 0, and its progress is kept within 0...1.
/// `statusInternal` and `sessionTypeInternal` keep what was stored; `status()` and
/// `RequestEntry::sessionType()` map values outside their range to the field's default.
/// The stored part records are all read, fewer or more than `chunks`.
struct DownloadEntry {
    /// The download's id. Ids are not unique over time: a new download may take the id
    /// of one that was cancelled a moment ago.
    std::int64_t id = 1;
    std::string url;
    std::optional<std::string> referer;
    std::optional<std::string> userAgent;
    /// The destination relative to Documents, beginning with "/".
    std::string savePath;
    std::string filename;
    /// The number of parts.
    std::int64_t chunks = 1;
    bool backgroundOnly = false;
    /// The stored `DownloadStatus`.
    std::int64_t statusInternal = static_cast<std::int64_t>(DownloadStatus::active);
    /// The file's length when the server gave one.
    std::optional<std::int64_t> contentLength;
    std::vector<RequestEntry> requests;
    /// Which download this record belongs to, beyond its id: made once when the download
    /// is made (`makeUuidString()`), kept by the download for its whole life and across
    /// relaunches (it is read back with the record). `DownloadEntryStore` matches a
    /// record by id and token, so a late deletion for a cancelled download never removes
    /// the record of a new download that took the same id. Records written before tokens
    /// existed read as "".
    std::string creationToken;
    /// "ETag" and "Last-Modified" of the server's last accepted answer: the version of the
    /// file that the pieces hold. Records written before they were kept read as none.
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;

    /// The status of `statusInternal`; a value outside 1...6 reads as active (the default).
    [[nodiscard]] DownloadStatus status() const;
    void setStatus(DownloadStatus status) { statusInternal = static_cast<std::int64_t>(status); }

    bool operator==(const DownloadEntry&) const = default;
};

} // namespace vorn
