#pragma once

#include "core/net/URLSession.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// What identifies one version of a file on its server: "ETag" and "Last-Modified".
/// A plain value; any thread.
struct FileValidators {
    std::optional<std::string> etag;
    std::optional<std::string> lastModified;

    /// The non-empty validators of `response`.
    [[nodiscard]] static FileValidators of(const net::HTTPURLResponse& response);
    /// True when `later` proves another version of the file than this one: both have
    /// an ETag and they differ, or, without ETags on both, both have a Last-Modified
    /// and they differ. Missing validators prove nothing.
    [[nodiscard]] bool changedIn(const FileValidators& later) const;
    /// What a ranged request that continues after stored bytes sends as "If-Range": the
    /// ETag when it is strong (a weak one may not be used there), else the Last-Modified
    /// date; none without either.
    [[nodiscard]] std::optional<std::string> ifRangeValue() const;
    [[nodiscard]] bool empty() const { return !etag && !lastModified; }

    friend bool operator==(const FileValidators&, const FileValidators&) = default;
};

/// The download as the answer to its connect request finds it. A plain value; any thread.
struct HandshakeInput {
    std::optional<std::int64_t> contentLength;
    int chunks = 1;
    bool backgroundOnly = false;
    std::size_t partCount = 0;
    /// The first part's copies, when there are parts.
    bool firstPartBackgroundOnly = false;
    bool firstPartAuthDiffers = false;
    /// The validators of the last accepted answer; empty before the first one.
    FileValidators validators;
};

/// What the answer decides: the new length, part count and background flag, whether
/// the parts are planned again, and the log lines of the decision in order. A plain
/// value; any thread.
struct HandshakeDecision {
    std::optional<std::int64_t> contentLength;
    int chunks = 1;
    bool backgroundOnly = false;
    bool supportsMulti = false;
    bool replan = false;
    FileValidators validators;
    std::vector<std::string> logLines;
};

/// The whole file's length by the connect request's answer: "Content-Length", or for a
/// 206 the total of a "Content-Range" that starts at byte 0; none when not known.
[[nodiscard]] std::optional<std::int64_t> fileLength(const net::HTTPURLResponse& response);

/// Judges an accepted (2xx, or empty) answer to the connect request of a download
/// whose URL has `host`. Pure; any thread.
[[nodiscard]] HandshakeDecision decideHandshake(const HandshakeInput& input, const net::HTTPURLResponse& response,
                                                std::string_view host);

} // namespace vorn
