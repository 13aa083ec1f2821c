#include "core/downloads/RestrictedHosts.h"

#include <algorithm>
#include <cctype>

namespace vorn {

std::string normalizedHost(std::string_view host) {
    // Host names are case-insensitive and "example.com." names the same host as
    // "example.com", so neither spelling may slip past a suffix test.
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    std::string lowered(host);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

bool isRestrictedHost(std::string_view host) {
    const std::string normalized = normalizedHost(host);
    return std::any_of(
        RESTRICTED_HOST_SUFFIXES.begin(), RESTRICTED_HOST_SUFFIXES.end(),
        [&normalized](std::string_view suffix) { return std::string_view(normalized).ends_with(suffix); });
}

bool isDocumentDownloadHost(std::string_view host) {
    return host.ends_with(DOCUMENT_DOWNLOAD_HOST_SUFFIX);
}

} // namespace vorn
