#include "core/downloads/RestrictedHosts.h"

#include <algorithm>

namespace vorn {

bool isRestrictedHost(std::string_view host) {
    return std::any_of(RESTRICTED_HOST_SUFFIXES.begin(), RESTRICTED_HOST_SUFFIXES.end(),
                       [host](std::string_view suffix) { return host.ends_with(suffix); });
}

bool isDocumentDownloadHost(std::string_view host) {
    return host.ends_with(DOCUMENT_DOWNLOAD_HOST_SUFFIX);
}

} // namespace vorn
