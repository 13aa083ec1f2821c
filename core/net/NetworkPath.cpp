/*
 * Answers connectivity questions from the system's current interface list, read anew on each call
 * unless an override is set. Both public queries look at the override first, then pass a
 * per-interface rule to one shared walk over the list.
 */
#include "core/net/NetworkPath.h"

#include <atomic>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace vorn::net::NetworkPath {

bool isUnmetered(std::string_view name, bool up, bool running, bool loopback) {
    if (!up || !running || loopback) {
        return false;
    }
    for (std::string_view cellular : {"wwan", "rmnet", "ccmni"}) {
        // A prefix match: "wwan0" counts as cellular, and a name shorter than the prefix simply
        // differs.
        if (name.substr(0, cellular.size()) == cellular) {
            return false;
        }
    }
    return true;
}

namespace {

// -1: ask the system; 0 or 1: the override.
std::atomic<int> g_override{-1};

bool isLoopbackHost(std::string_view host) {
    // An IPv6 host may come in URL brackets: "[::1]" is compared as "::1".
    if (host.starts_with('[') && host.ends_with(']')) {
        host = host.substr(1, host.size() - 2);
    }
    return host == "localhost" || host.ends_with(".localhost") || host == "::1" || host.starts_with("127.");
}

// True when an interface that is up, running and not loopback has an address and passes `accepts`.
template <typename Accepts> bool anyInterface(Accepts accepts) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool found = false;
    // getifaddrs gives one entry per address, so an interface can appear several times; entries
    // with no address or another family are skipped. The walk ends at the first match.
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6)) {
            continue;
        }
        const auto flags = entry->ifa_flags;
        found = accepts(entry->ifa_name ? entry->ifa_name : "", (flags & IFF_UP) != 0, (flags & IFF_RUNNING) != 0,
                        (flags & IFF_LOOPBACK) != 0);
    }
    freeifaddrs(list);
    return found;
}

} // namespace

bool hasUnmeteredInterface() {
    if (const int forced = g_override.load(); forced >= 0) {
        return forced == 1;
    }
    return anyInterface(isUnmetered);
}

bool canReach(std::string_view host) {
    if (const int forced = g_override.load(); forced >= 0) {
        return forced == 1;
    }
    // Loopback is tested first, so a local server counts as reachable on a machine with no
    // network.
    return isLoopbackHost(host) || anyInterface([](std::string_view, bool up, bool running, bool loopback) {
               return up && running && !loopback;
           });
}

void setUnmeteredOverride(std::optional<bool> value) {
    g_override = value ? (*value ? 1 : 0) : -1;
}

} // namespace vorn::net::NetworkPath
