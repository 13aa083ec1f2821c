#include "core/net/NetworkPath.h"

#include <atomic>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace vorn::net::NetworkPath {
namespace {

// -1: ask the system; 0 or 1: the override.
std::atomic<int> g_override{-1};

} // namespace

bool isUnmetered(std::string_view name, bool up, bool running, bool loopback) {
    if (!up || !running || loopback) {
        return false;
    }
    for (std::string_view cellular : {"wwan", "rmnet", "ccmni"}) {
        if (name.substr(0, cellular.size()) == cellular) {
            return false;
        }
    }
    return true;
}

bool hasUnmeteredInterface() {
    if (const int forced = g_override.load(); forced >= 0) {
        return forced == 1;
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6)) {
            continue;
        }
        const auto flags = entry->ifa_flags;
        found = isUnmetered(entry->ifa_name ? entry->ifa_name : "", (flags & IFF_UP) != 0, (flags & IFF_RUNNING) != 0,
                            (flags & IFF_LOOPBACK) != 0);
    }
    freeifaddrs(list);
    return found;
}

void setUnmeteredOverride(std::optional<bool> value) {
    g_override = value ? (*value ? 1 : 0) : -1;
}

} // namespace vorn::net::NetworkPath
