// The machine's file-sharing service: the real server, monitor and address.
#include "core/files/FileShareServer.h"
#include "core/files/NetworkHelper.h"
#include "core/foundation/Paths.h"

namespace vorn {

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

NetworkHelper& NetworkHelper::shared() {
    // Never released: the server and the monitor end through `terminate`.
    static const auto* instance = new std::shared_ptr<NetworkHelper>(make(Dependencies::system()));
    return **instance;
}

} // namespace vorn
