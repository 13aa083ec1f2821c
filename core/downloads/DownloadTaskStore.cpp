/*
 * Keeps one process-wide store behind a mutex, where callers get a shared pointer copied under the
 * lock and use it after the lock is released, so a store that is replaced meanwhile lives on until
 * its last holder lets go.
 */
#include "core/downloads/DownloadTaskStore.h"

#include <mutex>

namespace vorn {
namespace {

class NullDownloadTaskStore final : public DownloadTaskStore {
public:
    void save(const DownloadEntry&) override {}
    void deleteEntry(std::int64_t, const std::string&) override {}
    std::vector<DownloadEntry> loadAll() override { return {}; }
};

std::mutex& storeMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DownloadTaskStore>& installedStore() {
    static std::shared_ptr<DownloadTaskStore> store = std::make_shared<NullDownloadTaskStore>();
    return store;
}

} // namespace

void DownloadTaskStore::saveAll(const std::vector<DownloadEntry>& entries) {
    for (const DownloadEntry& entry : entries) {
        // Entries go out one at a time in list order, so an exception from one leaves the later
        // ones unsaved.
        save(entry);
    }
}

void DownloadTaskStore::deleteEntries(const std::vector<std::pair<std::int64_t, std::string>>& records) {
    for (const auto& [id, token] : records) {
        deleteEntry(id, token);
    }
}

std::shared_ptr<DownloadTaskStore> DownloadTaskStore::shared() {
    std::lock_guard lock(storeMutex());
    return installedStore();
}

void DownloadTaskStore::install(std::shared_ptr<DownloadTaskStore> store) {
    std::lock_guard lock(storeMutex());
    // A null argument puts the store that keeps nothing back in place, so `shared()` never returns
    // null.
    installedStore() = store ? std::move(store) : std::make_shared<NullDownloadTaskStore>();
}

} // namespace vorn
