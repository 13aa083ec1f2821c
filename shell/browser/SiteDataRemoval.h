#pragma once

#include <filesystem>

namespace vorn::shell {

// What pages store for themselves (local storage, IndexedDB, service workers) lives in the
// web profile's storage folder, and the engine offers no way to remove it while it runs.
// Clearing browsing data therefore marks the folder, and the next start empties it before
// the engine opens it.

/// Marks `storage` to be emptied at the next start. False when the mark cannot be written.
bool markSiteDataForRemoval(const std::filesystem::path& storage);

/// Empties `storage` when it is marked, the mark last, so that a removal cut short is
/// tried again at the following start. True when nothing marked is left.
bool removeMarkedSiteData(const std::filesystem::path& storage);

} // namespace vorn::shell
