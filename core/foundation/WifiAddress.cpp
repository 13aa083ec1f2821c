/*
 * Finds the IPv4 address of a wireless interface in two passes. The first collects the addresses
 * of interfaces that are up from the system's list, and the second asks sysfs, in the same order,
 * which of those names is wireless.
 */
#include "core/foundation/WifiAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace vorn {
namespace {

bool isWireless(const std::string& interface) {
    std::error_code ignored;
    const std::filesystem::path device = std::filesystem::path("/sys/class/net") / interface;
    // Either entry is enough. The error_code overloads turn a failed lookup into false instead of
    // an exception.
    return std::filesystem::exists(device / "wireless", ignored) ||
           std::filesystem::exists(device / "phy80211", ignored);
}

} // namespace

std::optional<std::string> wifiIPv4Address() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    // Interfaces in the order the kernel lists them, each with its last IPv4 address.
    std::vector<std::string> order;
    std::map<std::string, std::string> lastAddress;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An entry may come without an address, so the pointer is tested before its family is
        // read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || entry->ifa_name == nullptr ||
            (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        sockaddr_in address{};
        std::memcpy(&address, entry->ifa_addr, sizeof(address));
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text)) == nullptr) {
            continue;
        }
        const std::string name = entry->ifa_name;
        if (!lastAddress.contains(name)) {
            // A name enters the order once, while its address is overwritten each time. An
            // interface listed with address A and then B keeps its first place and yields B.
            order.push_back(name);
        }
        lastAddress[name] = text;
    }
    // The names and addresses are copies by now, so the list can go before the sysfs lookups.
    freeifaddrs(list);
    for (const auto& name : order) {
        if (isWireless(name)) {
            return lastAddress[name];
        }
    }
    return std::nullopt;
}

} // namespace vorn
