// The machine's file-sharing service: the real server, monitor and address.
#include "core/files/FileShareServer.h"
#include "core/files/NetworkHelper.h"
#include "core/foundation/Paths.h"

#include <mutex>

namespace vorn {

// Holds factories, not finished objects: the monitor is made with the helper, the server in
// `start`, and the address is asked for again at each satisfied path update.
NetworkHelper::Dependencies NetworkHelper::Dependencies::system() {
    return {
        .makeServer = [](const std::filesystem::path& folder) -> std::unique_ptr<FileServer> {
            return std::make_unique<FileShareServer>(folder);
        },
        .makeMonitor = [] { return PathMonitor::makeSystem(); },
        .getWifiAddress = [] { return vorn::getWifiAddress(); },
        .documentsFolder = [] { return Paths::documents(); },
    };
}

namespace {

// A local static is built on first use, so it is ready whatever the order of static
// initialization.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// Never released: the server and the monitor end through `terminate`.
std::shared_ptr<NetworkHelper>& sharedSlot() {
    static auto* slot = new std::shared_ptr<NetworkHelper>();
    return *slot;
}

} // namespace

// The lock covers only the lookup. The reference returned owns nothing, so it must not be kept
// across `installShared`, which may release the old helper.
NetworkHelper& NetworkHelper::shared() {
    std::lock_guard lock(sharedMutex());
    auto& helper = sharedSlot();
    if (!helper) {
        helper = make(Dependencies::system());
    }
    return *helper;
}

void NetworkHelper::installShared(std::shared_ptr<NetworkHelper> helper) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(helper);
}

} // namespace vorn
