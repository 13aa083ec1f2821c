#pragma once

#include <optional>
#include <string_view>

namespace vorn::net {

/// Whether the machine can reach the network without a metered (cellular) link. The one
/// predicate behind Wi-Fi-only transfers and the downloads list's "Waiting for Wi-Fi".
/// Any thread.
namespace NetworkPath {

/// True when an interface that is up and running, not loopback and not cellular has an
/// address; or the override, when one is set.
[[nodiscard]] bool hasUnmeteredInterface();
/// Replaces the answer of `hasUnmeteredInterface` and `canReach` (tests); none goes back to
/// asking the system.
void setUnmeteredOverride(std::optional<bool> value);

/// Whether a transfer to `host` has a network to go over: a loopback host always has one;
/// any other needs an interface that is up and running, not loopback, with an address (a
/// metered one counts). The override, when one is set, answers for every host. A refused
/// connection while this is false means "not yet"; while it is true, "no".
[[nodiscard]] bool canReach(std::string_view host);

/// The rule applied to each interface: up, running, not loopback, and not named like a
/// cellular modem (wwan*, rmnet*, ccmni*).
[[nodiscard]] bool isUnmetered(std::string_view name, bool up, bool running, bool loopback);

} // namespace NetworkPath
} // namespace vorn::net
