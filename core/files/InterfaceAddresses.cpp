/*
 * Picks the IPv4 address to share on by combining the system's address list with what the kernel
 * shows about each interface under /sys/class/net. getWifiAddress reads the list and passes it to
 * chooseWifiAddress, which filters the entries, prefers wireless ones and falls back to the first
 * hardware one. The choice itself works on plain entries and two replaceable predicates, so it can
 * run on a made-up list without touching the machine.
 */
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

// The kernel's folder of the interface `name`; none for a name that could lead elsewhere.
std::optional<std::filesystem::path> deviceFolder(std::string_view name) {
    // The name becomes a path component: a slash or ".." could leave /sys/class/net, and an empty
    // name or "." would mean that folder itself.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..") {
        return std::nullopt;
    }
    return std::filesystem::path("/sys/class/net") / std::string(name);
}

// Only interfaces on a bus have a device; the kernel lists tunnels, bridges and veth pairs
// among its virtual ones. A bridge, bond or VLAN over a card ("lower_eth0") leads to that
// card's network, so it counts as the card.
bool isHardwareInterface(std::string_view name, int depth) {
    const auto device = deviceFolder(name);
    std::error_code error;
    // Two cases share this return: a refused name gives false, and an existing "device" entry
    // gives true.
    if (!device || std::filesystem::exists(*device / "device", error)) {
        return device.has_value();
    }
    constexpr int MAX_DEPTH = 4;
    constexpr std::string_view LOWER = "lower_";
    // Follows the links to the interfaces underneath. For a VLAN "bond0.5" over a bond over a
    // card, the calls go from bond0.5 to bond0 to eth0, whose "device" entry makes all of them
    // true. At depth 4 an interface is still checked for a device, but its own links are not
    // followed. An interface without a folder sets error, which ends the loop and gives false.
    for (std::filesystem::directory_iterator it(*device, error), end; depth < MAX_DEPTH && !error && it != end;
         it.increment(error)) {
        const auto entry = it->path().filename().string();
        if (entry.starts_with(LOWER) && isHardwareInterface(std::string_view(entry).substr(LOWER.size()), depth + 1)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<std::vector<InterfaceAddress>> readInterfaceAddresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::vector<InterfaceAddress> entries;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs may list an interface with a null address, so that test has to come before
        // the family is read. Keeping only AF_INET also makes the sockaddr_in size passed below
        // the right one.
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
    // The entries hold their own copies of name and address by now, so nothing points into the
    // list when it is freed.
    freeifaddrs(list);
    return entries;
}

bool isWirelessInterface(std::string_view name) {
    const auto device = deviceFolder(name);
    std::error_code ignored;
    // Either marker is enough; a failed lookup counts as absent, because the error is ignored.
    return device && (std::filesystem::exists(*device / "wireless", ignored) ||
                      std::filesystem::exists(*device / "phy80211", ignored));
}

bool isHardwareInterface(std::string_view name) {
    return isHardwareInterface(name, 0);
}

bool isSharingInterface(const InterfaceAddress& entry) {
    return net::NetworkPath::isUnmetered(entry.name, entry.up, entry.running, entry.loopback);
}

std::optional<std::string> chooseWifiAddress(const std::vector<InterfaceAddress>& entries,
                                             const std::function<bool(std::string_view)>& isWireless,
                                             const std::function<bool(std::string_view)>& isHardware) {
    const InterfaceAddress* firstOther = nullptr;
    for (const auto& entry : entries) {
        if (!isSharingInterface(entry)) {
            continue;
        }
        // A wireless interface wins at once, even after a wired one has been noted: with eth0
        // listed before wlan0, the address is wlan0's. The noted entry is used only when the loop
        // ends without a wireless match.
        if (isWireless(entry.name)) {
            return lastAddressOf(entries, entry.name);
        }
        if (firstOther == nullptr && isHardware(entry.name)) {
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
