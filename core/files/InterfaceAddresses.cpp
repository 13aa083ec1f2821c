#include "core/files/InterfaceAddresses.h"

#include "core/net/NetworkPath.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <system_error>

namespace vorn {
namespace {

/// Large enough for any numeric host text.
constexpr std::size_t HOST_TEXT_CAPACITY = 1025;

std::optional<std::string> lastAddressOf(const std::vector<InterfaceAddress>& entries, const std::string& name) {
    std::optional<std::string> address;
    for (const auto& entry : entries) {
        if (entry.name == name) {
            address = entry.address;
        }
    }
    return address;
}

} // namespace

std::optional<std::vector<InterfaceAddress>> readInterfaceAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::vector<InterfaceAddress> entries;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || entry->ifa_name == nullptr) {
            continue;
        }
        char host[HOST_TEXT_CAPACITY] = {};
        if (getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof(host), nullptr, 0, NI_NUMERICHOST) != 0) {
            continue;
        }
        entries.push_back({.name = entry->ifa_name,
                           .address = host,
                           .up = (entry->ifa_flags & IFF_UP) != 0,
                           .running = (entry->ifa_flags & IFF_RUNNING) != 0,
                           .loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return entries;
}

bool isWirelessInterface(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
        return false;
    }
    std::error_code ignored;
    const auto device = std::filesystem::path("/sys/class/net") / std::string(name);
    return std::filesystem::exists(device / "wireless", ignored) ||
           std::filesystem::exists(device / "phy80211", ignored);
}

bool isSharingInterface(const InterfaceAddress& entry) {
    return net::NetworkPath::isUnmetered(entry.name, entry.up, entry.running, entry.loopback);
}

std::optional<std::string> chooseWifiAddress(const std::vector<InterfaceAddress>& entries,
                                             const std::function<bool(std::string_view)>& isWireless) {
    const InterfaceAddress* firstOther = nullptr;
    for (const auto& entry : entries) {
        if (!isSharingInterface(entry)) {
            continue;
        }
        if (isWireless(entry.name)) {
            return lastAddressOf(entries, entry.name);
        }
        if (firstOther == nullptr) {
            firstOther = &entry;
        }
    }
    if (firstOther == nullptr) {
        return std::nullopt;
    }
    return lastAddressOf(entries, firstOther->name);
}

std::optional<std::string> getWifiAddress() {
    const auto entries = readInterfaceAddresses();
    if (!entries) {
        return std::nullopt;
    }
    return chooseWifiAddress(*entries);
}

} // namespace vorn
