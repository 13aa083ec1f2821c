/*
 * Turns the answer to a connect request into a decision about the download's parts.
 * `decideHandshake` starts from the input's chunk count and background flag and then lets each
 * check override them; once `replan` is true it stays true. The order matters: the chunk count is
 * compared with the existing parts only after both fallbacks to a single chunk.
 */
#include "core/downloads/Handshake.h"

#include "core/downloads/RestrictedHosts.h"

#include <algorithm>
#include <cctype>

namespace vorn {
namespace {

std::optional<std::string> nonEmptyHeader(const net::HTTPURLResponse& response, std::string_view name) {
    auto value = response.header(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        // The cast is needed because `std::tolower` is undefined for a negative `char`.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::optional<std::int64_t> fileLength(const net::HTTPURLResponse& response) {
    if (response.statusCode != 206) {
        return response.expectedContentLength();
    }
    // A partial answer to a plain request: its body is the file's beginning, and the
    // file's length is the total that "Content-Range" gives.
    const auto range = response.contentRange();
    // "bytes 0-499/2000" gives 2000, while "bytes 500-999/2000" gives none.
    return range && range->first == 0 ? range->total : std::nullopt;
}

FileValidators FileValidators::of(const net::HTTPURLResponse& response) {
    return FileValidators{nonEmptyHeader(response, "ETag"), nonEmptyHeader(response, "Last-Modified")};
}

bool FileValidators::changedIn(const FileValidators& later) const {
    // When both sides have an ETag it decides alone: equal ETags mean no change even if the dates
    // differ.
    if (etag && later.etag) {
        return *etag != *later.etag;
    }
    if (lastModified && later.lastModified) {
        return *lastModified != *later.lastModified;
    }
    return false;
}

std::optional<std::string> FileValidators::ifRangeValue() const {
    if (etag && !etag->starts_with("W/")) {
        return etag;
    }
    return lastModified;
}

HandshakeDecision decideHandshake(const HandshakeInput& input, const net::HTTPURLResponse& response,
                                  std::string_view host) {
    HandshakeDecision decision;
    decision.chunks = input.chunks;
    decision.backgroundOnly = input.backgroundOnly;

    // Header names are compared without regard to case: HTTP/2 servers send them in
    // lower case. A "Content-Length" that is no non-negative number counts as absent.
    const auto acceptRanges = response.header("Accept-Ranges");
    const auto length = fileLength(response);
    const bool rangesOffered = acceptRanges && !acceptRanges->empty() && !equalsIgnoringCase(*acceptRanges, "none");

    // For a document host a known length is enough here, but `rangesOffered` still counts in the
    // background check below.
    decision.supportsMulti = isDocumentDownloadHost(host) ? length.has_value() : rangesOffered && length.has_value();

    // An absent length differs from a known one, so the first answer with a length plans again;
    // two absent lengths are equal.
    if (input.contentLength != length) {
        decision.logLines.emplace_back("ContentLength differs. Reinitializing.");
        decision.replan = true;
    }
    decision.contentLength = length;

    decision.validators = FileValidators::of(response);
    // Skipped when the length already forced a new plan, so only one of these two reasons is
    // logged.
    if (!decision.replan && input.validators.changedIn(decision.validators)) {
        decision.logLines.emplace_back("File changed on server. Reinitializing.");
        decision.replan = true;
    }

    // The flag is only ever raised here: a download that comes in as background only stays so.
    if (!(decision.supportsMulti && rangesOffered)) {
        decision.backgroundOnly = true;
    }
    if (!decision.validators.etag && !decision.validators.lastModified) {
        decision.backgroundOnly = true;
    }

    // Without parts the first part's copies hold only defaults and must not be compared.
    if (input.partCount > 0 && input.firstPartBackgroundOnly != decision.backgroundOnly) {
        decision.logLines.emplace_back("Download changed to/from background only. Reinitializing.");
        decision.replan = true;
    }
    if (input.partCount > 0 && input.firstPartAuthDiffers) {
        decision.logLines.emplace_back("Auth data changed. Reinitializing.");
        decision.replan = true;
    }
    if (decision.chunks > 1 && !decision.supportsMulti) {
        decision.chunks = 1;
        decision.logLines.emplace_back("Server does not support multi-download. Fallback to single chunk.");
    }
    // A length of 99 falls back to one chunk, 100 does not.
    if (decision.chunks > 1 && decision.contentLength && *decision.contentLength <= 99) {
        decision.chunks = 1;
        decision.logLines.emplace_back("Download very small. Fallback to single chunk.");
    }
    // With 4 chunks and 4 parts, a server without ranges has brought the chunks down to 1 by now,
    // and 1 against 4 plans again.
    if (static_cast<std::size_t>(decision.chunks) != input.partCount) {
        decision.logLines.emplace_back("Number of chunks differs from requests. Reinitializing.");
        decision.replan = true;
    }
    decision.logLines.push_back("Download started with " + std::to_string(decision.chunks) + " parts.");
    return decision;
}

} // namespace vorn
