/*
 * Holds the one analytics client of the process in a slot guarded by a mutex; callers get a shared
 * reference, so a client replaced during a call lives until that call is done.
 */
#include "core/services/Analytics.h"

#include <mutex>

namespace vorn {
namespace {

class DiscardingAnalytics final : public Analytics {
public:
    void track(std::string_view, const nlohmann::json&) override {}
    void registerSuperProperties(const nlohmann::json&) override {}
};

std::mutex& clientMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Analytics>& clientSlot() {
    // Starts with a client that drops everything, so `shared()` is not null before the first
    // `install`. Installing null would end that.
    static auto* slot = new std::shared_ptr<Analytics>(std::make_shared<DiscardingAnalytics>());
    return *slot;
}

} // namespace

std::shared_ptr<Analytics> Analytics::shared() {
    std::lock_guard lock(clientMutex());
    return clientSlot();
}

void Analytics::install(std::shared_ptr<Analytics> client) {
    std::lock_guard lock(clientMutex());
    clientSlot() = std::move(client);
}

} // namespace vorn
