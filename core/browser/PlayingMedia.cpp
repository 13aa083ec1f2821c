/*
 * Decides what happens to a media source found in a page and builds the name it is offered under.
 * `decide` compares the source with the last one and picks an action; for a probe, the response
 * goes through `probedExtension`, whose result can serve as the extension for `fileName`. No state
 * is kept here: the caller holds the last source and takes over `newLastMediaUrl`.
 */
#include "core/browser/PlayingMedia.h"

#include "core/downloads/RestrictedHosts.h"
#include "core/foundation/SafeFileName.h"
#include "core/foundation/PercentEncoding.h"
#include "core/foundation/TypeDatabase.h"
#include "core/foundation/Url.h"
#include "core/foundation/UrlHelpers.h"

namespace vorn {
namespace {

constexpr std::string_view BLOB_PREFIX = "blob:";

// A missing URL, one that does not parse and one without a host all count as not restricted.
bool isOnRestrictedHost(const std::optional<std::string>& url) {
    if (!url) {
        return false;
    }
    const auto parsed = Url::parse(*url);
    return parsed && parsed->host() && isRestrictedHost(*parsed->host());
}

} // namespace

bool PlayingMedia::shouldPoll(const std::optional<std::string>& lastCommitedUrl) {
    return !isOnRestrictedHost(lastCommitedUrl);
}

PlayingMediaDecision PlayingMedia::decide(const std::optional<std::string>& result,
                                          const std::optional<std::string>& lastMediaUrl,
                                          const std::optional<std::string>& lastCommitedUrl) {
    // Leaves `newLastMediaUrl` unset, so a poll that finds nothing does not clear the last source:
    // A, nothing, A handles A once.
    if (!result || result == lastMediaUrl) {
        return {};
    }
    PlayingMediaDecision decision;
    // Set before the exits below, so a source that ends up ignored is also remembered and not
    // examined again on the next poll.
    decision.newLastMediaUrl = result;
    const std::string& source = *result;
    if (source.starts_with(BLOB_PREFIX)) {
        // "blob:https://host/uuid": the URL parser takes the inner origin, not the blob URL.
        const auto inner = Url::parse(std::string_view(source).substr(BLOB_PREFIX.size()));
        const auto domain = inner ? baseDomain(*inner) : std::nullopt;
        decision.action = PlayingMediaAction::reportBlob;
        decision.blobHost = domain.value_or("unknown");
        return decision;
    }
    // Comes after the blob branch, so a blob source is reported whatever the committed page is.
    if (isOnRestrictedHost(lastCommitedUrl)) {
        return decision;
    }
    const auto url = Url::parse(source);
    if (!url) {
        return decision;
    }
    decision.url = source;
    decision.action = url->pathExtension().empty() ? PlayingMediaAction::probe : PlayingMediaAction::offer;
    return decision;
}

std::string PlayingMedia::probedExtension(const std::optional<net::HTTPURLResponse>& response,
                                          const std::optional<net::URLError>& error) {
    if (error || !response || response->statusCode < 200 || response->statusCode > 299) {
        return std::string(DEFAULT_EXTENSION);
    }
    const auto contentType = response->header("Content-Type");
    if (!contentType) {
        return std::string(DEFAULT_EXTENSION);
    }
    const auto type = TypeDatabase::typeForMimeType(*contentType, UniformType::data);
    // An unknown type and a type without a preferred extension both fall back to the default.
    const auto extension = type ? type->preferredExtension() : std::nullopt;
    return extension ? std::string(*extension) : std::string(DEFAULT_EXTENSION);
}

std::string PlayingMedia::fileName(std::string_view title, std::string_view extension) {
    const std::string base = safeFileName(title.empty() ? std::string_view("file") : title);
    // One byte is set aside for the dot: "mp4" leaves 255 - 3 - 1 = 251 bytes. The comparison
    // comes first because the unsigned subtraction would otherwise wrap.
    const std::size_t room = MAX_NAME_BYTES > extension.size() + 1 ? MAX_NAME_BYTES - extension.size() - 1 : 1;
    std::string name(utf8PrefixOfAtMost(base, room));
    if (name.empty()) {
        name = "file";
    }
    return name + "." + std::string(extension);
}

} // namespace vorn
