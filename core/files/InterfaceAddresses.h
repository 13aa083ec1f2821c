#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// One IPv4 entry of the machine's interface-address list, in the kernel's order.
struct InterfaceAddress {
    std::string name;
    /// Numeric host text ("192.168.1.20").
    std::string address;
    bool up = false;
    bool running = false;
    bool loopback = false;

    friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};

/// The IPv4 entries of the interface-address list; none when the list cannot be read.
/// Any thread.
[[nodiscard]] std::optional<std::vector<InterfaceAddress>> readInterfaceAddresses();

/// Whether the kernel lists `name` as a wireless interface. Any thread.
[[nodiscard]] bool isWirelessInterface(std::string_view name);

/// Whether `name` is a network card of the machine (wired, wireless, a USB adapter), or a
/// bridge, bond or VLAN over one; not a device that software made on its own: a VPN
/// tunnel, a container's or a virtual machine's bridge. Any thread.
[[nodiscard]] bool isHardwareInterface(std::string_view name);

/// Whether an entry can carry file sharing: up and running, not loopback, not a cellular
/// modem. Any thread.
[[nodiscard]] bool isSharingInterface(const InterfaceAddress& entry);

/// The address to share on, from an interface list: the interface is the first wireless
/// one that carries sharing and has an IPv4 address, else the first other network card
/// that does (never a tunnel or a bridge, which lead to other networks than the one the
/// user is on); the address is the last IPv4 entry of that interface in the list. None
/// when no interface qualifies. Any thread.
[[nodiscard]] std::optional<std::string>
chooseWifiAddress(const std::vector<InterfaceAddress>& entries,
                  const std::function<bool(std::string_view)>& isWireless = isWirelessInterface,
                  const std::function<bool(std::string_view)>& isHardware = isHardwareInterface);

/// `chooseWifiAddress` over the machine's current list; none when it cannot be read.
/// Any thread.
[[nodiscard]] std::optional<std::string> getWifiAddress();

} // namespace vorn
