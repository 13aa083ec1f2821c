#pragma once

#include "core/player/RouteChange.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// Whether something is plugged into a port, as far as the sound card can tell.
enum class PortAvailability { unknown, unavailable, available };

/// One port of a sound server's sink: the speaker, the headphone jack, a line out.
struct SinkPort {
    std::string name;
    AudioPortType type = AudioPortType::external;
    PortAvailability availability = PortAvailability::unknown;

    friend bool operator==(const SinkPort&, const SinkPort&) = default;
};

/// The sound server's default output as one reading shows it: the sink, its ports and
/// the one it plays through.
struct SinkPortState {
    std::string sink;
    std::vector<SinkPort> ports;
    /// The name of the port in use; empty when the sink has no ports.
    std::string activePort;

    friend bool operator==(const SinkPortState&, const SinkPortState&) = default;
};

/// The kind of a port that the server gives no type, from its name ("analog-output-headphones").
[[nodiscard]] AudioPortType portTypeFromName(std::string_view name);

/// The route change between two readings of the default output's ports; none when the
/// default output is another sink now (a vanished device is seen in the list of devices,
/// and choosing another output is the user's doing).
/// - An external port in use (headphones, a line out) reported unplugged, or left for a
///   built-in speaker by a card that cannot tell whether anything is plugged in: reason 2
///   with that port as the previous output. Left for another port while still plugged in
///   is the user's choice: none.
/// - An external port plugged in and taken into use: reason 1.
[[nodiscard]] std::optional<RouteChange> routeChangeBetween(const SinkPortState& before, const SinkPortState& after);

} // namespace vorn
