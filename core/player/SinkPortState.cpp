/*
 * Works out the route change between two readings of the same sink by following the port that was
 * in use and the port in use now. A loss is checked before an arrival, so headphones pulled out
 * while HDMI takes over give the loss only. Two equal readings give no change, so repeated
 * readings do no harm.
 */
#include "core/player/SinkPortState.h"

#include <algorithm>

namespace vorn {
namespace {

// The pointer leads into `state` and lasts only as long as its ports. Null when no port has the
// name.
const SinkPort* findPort(const SinkPortState& state, const std::string& name) {
    const auto port =
        std::find_if(state.ports.begin(), state.ports.end(), [&](const SinkPort& each) { return each.name == name; });
    return port == state.ports.end() ? nullptr : &*port;
}

bool isBuiltIn(AudioPortType type) {
    return type == AudioPortType::builtInSpeaker || type == AudioPortType::builtInReceiver;
}

AudioOutput outputOf(const SinkPort& port) {
    return {.portType = port.type, .name = port.name};
}

} // namespace

// Case counts and the first match wins: "analog-output-speaker" is the built-in speaker,
// "analog-output-lineout" matches nothing and is external.
AudioPortType portTypeFromName(std::string_view name) {
    const auto has = [&](std::string_view word) { return name.find(word) != std::string_view::npos; };
    if (has("headphone") || has("headset")) {
        return AudioPortType::headphones;
    }
    if (has("speaker")) {
        return AudioPortType::builtInSpeaker;
    }
    if (has("hdmi")) {
        return AudioPortType::hdmi;
    }
    return AudioPortType::external;
}

std::optional<RouteChange> routeChangeBetween(const SinkPortState& before, const SinkPortState& after) {
    if (before.sink != after.sink) {
        return std::nullopt;
    }
    const SinkPort* const oldPort = findPort(before, before.activePort);
    const SinkPort* const oldPortNow = oldPort != nullptr ? findPort(after, oldPort->name) : nullptr;
    const SinkPort* const newPort = findPort(after, after.activePort);

    // A port already unavailable before is skipped, so one unplugging is not reported twice: the
    // headphones turn unavailable in one reading (reason 2), and the move to the speaker in the
    // next gives none.
    if (oldPort != nullptr && !isBuiltIn(oldPort->type) && oldPort->availability != PortAvailability::unavailable) {
        const bool unplugged = oldPortNow != nullptr && oldPortNow->availability == PortAvailability::unavailable;
        // For a jack that cannot tell, the move to a built-in port stands in for the unplugging.
        // If the old port still says available, the user switched, and this stays false.
        const bool leftForTheSpeakerUnseen =
            after.activePort != oldPort->name && newPort != nullptr && isBuiltIn(newPort->type) &&
            (oldPortNow == nullptr || oldPortNow->availability == PortAvailability::unknown);
        if (unplugged || leftForTheSpeakerUnseen) {
            return RouteChange{.reason = RouteChangeReason::oldDeviceUnavailable,
                               .previousOutputs = std::vector<AudioOutput>{outputOf(*oldPort)}};
        }
    }

    if (newPort != nullptr && !isBuiltIn(newPort->type) && newPort->availability != PortAvailability::unavailable) {
        const bool newlyInUse = after.activePort != before.activePort;
        // Covers a port that stays the active one while empty: its name does not change, only its
        // availability from unavailable to available.
        const bool newlyPlugged = oldPort != nullptr && oldPort->name == newPort->name &&
                                  oldPort->availability == PortAvailability::unavailable &&
                                  newPort->availability == PortAvailability::available;
        if (newlyInUse || newlyPlugged) {
            std::vector<AudioOutput> previous;
            if (oldPort != nullptr) {
                previous.push_back(outputOf(*oldPort));
            }
            return RouteChange{.reason = RouteChangeReason::newDeviceAvailable, .previousOutputs = std::move(previous)};
        }
    }
    return std::nullopt;
}

} // namespace vorn
