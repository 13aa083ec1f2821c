#pragma once

#include "core/browser/HistoryEntryStore.h"

#include <filesystem>

namespace vorn {

/// The part of "clear browser history and cache" that needs no web engine: the cookies
/// the download sessions share, every history record, and the tabs' thumbnails and site
/// icons ("thumb_" and "fav_" files) in `caches`. Bookmarks, downloads, settings and the
/// files under Documents stay. Errors deleting one file are skipped; a folder that cannot
/// be listed skips the files. Main queue.
void clearBrowsingData(const HistoryEntryStore& history, const std::filesystem::path& caches);

} // namespace vorn
