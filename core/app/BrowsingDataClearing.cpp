/*
 * Empties the shared cookies and the history before touching files, so an unreadable cache folder
 * cannot hold them back.
 */
#include "core/app/BrowsingDataClearing.h"

#include "core/net/URLSession.h"

#include <system_error>

namespace vorn {

void clearBrowsingData(const HistoryEntryStore& history, const std::filesystem::path& caches) {
    net::URLSession::clearSharedCookies();
    history.removeAll();
    std::error_code error;
    for (std::filesystem::directory_iterator it(caches, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (name.starts_with("thumb_") || name.starts_with("fav_")) {
            // Kept apart from `error`, which would end the loop at the first file that cannot be
            // deleted.
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

} // namespace vorn
