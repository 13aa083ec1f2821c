/*
 * Tests how one address is chosen for sharing from a list of interface entries, and how the real
 * list is read from the machine. The choice runs on made-up entries with two injected name checks,
 * so its result does not depend on the hardware. The other tests call the system-backed functions,
 * and expect no more of the machine than a loopback interface at 127.0.0.1.
 */
#include "core/files/InterfaceAddresses.h"

#include <gtest/gtest.h>

#include <set>

namespace vorn {
namespace {

// The running flag follows up, so an entry made with up set to false is neither up nor running.
InterfaceAddress entry(std::string name, std::string address, bool up = true, bool loopback = false) {
    return {.name = std::move(name), .address = std::move(address), .up = up, .running = up, .loopback = loopback};
}

TEST(InterfaceAddresses, ChoiceOfTheSharingAddress) {
    // The std::less<> comparator lets contains take a string_view without building a string.
    const std::set<std::string, std::less<>> wireless = {"wlan0", "wlp2s0"};
    const auto isWireless = [&](std::string_view name) { return wireless.contains(name); };
    const std::set<std::string, std::less<>> virtualDevices = {"tun0", "wg0", "docker0", "virbr0", "veth1a2b"};
    // Modem names such as wwan0 are not in the set and count as hardware here, so
    // chooseWifiAddress has to refuse them by itself.
    const auto isHardware = [&](std::string_view name) { return !virtualDevices.contains(name); };
    struct Case {
        const char* name;
        std::vector<InterfaceAddress> entries;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt},
        {"loopback only", {entry("lo", "127.0.0.1", true, true)}, std::nullopt},
        {"the last address of the wireless interface",
         {entry("lo", "127.0.0.1", true, true), entry("wlan0", "192.168.1.20"), entry("wlan0", "192.168.1.21")},
         "192.168.1.21"},
        {"wireless wins over a wired interface listed first",
         {entry("eth0", "10.0.0.2"), entry("wlp2s0", "192.168.1.20")},
         "192.168.1.20"},
        {"the first wireless interface of two",
         {entry("wlp2s0", "192.168.1.20"), entry("wlan0", "192.168.5.5")},
         "192.168.1.20"},
        {"without wireless, the first wired interface",
         {entry("lo", "127.0.0.1", true, true), entry("eth0", "10.0.0.2"), entry("eth1", "10.1.0.2"),
          entry("eth0", "10.0.0.3")},
         "10.0.0.3"},
        {"a wireless interface that is down is passed over",
         {entry("wlan0", "192.168.1.20", false), entry("eth0", "10.0.0.2")},
         "10.0.0.2"},
        {"cellular modems never share", {entry("wwan0", "100.64.0.7"), entry("rmnet0", "100.64.0.8")}, std::nullopt},
        // They lead to other networks (a VPN's, containers', virtual machines'), not to
        // the one the user is on.
        {"tunnels and bridges are passed over for a wired card listed after them",
         {entry("docker0", "172.17.0.1"), entry("tun0", "10.8.0.6"), entry("eth0", "10.0.0.2")},
         "10.0.0.2"},
        {"tunnels and bridges alone never share",
         {entry("wg0", "10.66.0.2"), entry("virbr0", "192.168.122.1"), entry("veth1a2b", "172.18.0.1")},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseWifiAddress(c.entries, isWireless, isHardware), c.expected);
    }
}

TEST(InterfaceAddresses, TheMachinesListHasNumericIPv4Entries) {
    const auto entries = readInterfaceAddresses();
    ASSERT_TRUE(entries.has_value());
    bool sawLoopback = false;
    for (const auto& e : *entries) {
        EXPECT_FALSE(e.name.empty());
        // Digits and dots rule out IPv6 text and host names; the number of parts is not checked.
        EXPECT_EQ(e.address.find_first_not_of("0123456789."), std::string::npos) << e.address;
        sawLoopback = sawLoopback || (e.loopback && e.address == "127.0.0.1");
    }
    EXPECT_TRUE(sawLoopback);
    // The kernel's own virtual interface is no network card.
    EXPECT_FALSE(isHardwareInterface("lo"));
}

TEST(InterfaceAddresses, OddNamesAreNeverWireless) {
    // Joined to a directory, names like these would point at the directory itself or climb out of
    // it, so both checks have to answer no.
    for (const char* name : {"", ".", "..", "../lo", "wlan0/../../etc"}) {
        EXPECT_FALSE(isWirelessInterface(name)) << name;
        EXPECT_FALSE(isHardwareInterface(name)) << name;
    }
}

} // namespace
} // namespace vorn
