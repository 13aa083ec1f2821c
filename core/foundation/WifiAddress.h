#pragma once

#include <optional>
#include <string>

namespace vorn {

/// The device's Wi-Fi IPv4 address: the last IPv4 address of the first wireless network
/// interface that has one (an interface the kernel lists as wireless); none when the
/// device is not on Wi-Fi. Reads the interfaces on every call. Any thread.
[[nodiscard]] std::optional<std::string> wifiIPv4Address();

} // namespace vorn
