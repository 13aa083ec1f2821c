/*
 * Judges lists of outputs: whether one holds an external output, and which single route change
 * lies between two device lists. Devices are matched by id alone, so a renamed device makes no
 * change.
 */
#include "core/player/RouteChange.h"

#include <algorithm>

namespace vorn {

bool hasExternalOutput(const std::vector<AudioOutput>& outputs) {
    return std::any_of(outputs.begin(), outputs.end(), [](const AudioOutput& output) {
        return output.portType != AudioPortType::builtInSpeaker && output.portType != AudioPortType::builtInReceiver;
    });
}

std::optional<RouteChange> routeChangeBetween(const std::vector<AudioOutputDevice>& before,
                                              const std::optional<AudioOutputDevice>& defaultBefore,
                                              const std::vector<AudioOutputDevice>& after) {
    const auto listed = [](const std::vector<AudioOutputDevice>& devices, const std::string& id) {
        return std::any_of(devices.begin(), devices.end(),
                           [&](const AudioOutputDevice& device) { return device.id == id; });
    };
    // A loss is looked for before an arrival, and only one change is returned: from a and b with
    // default a to b and c, the result is the loss of a, and c goes unmentioned.
    if (defaultBefore && !listed(after, defaultBefore->id)) {
        return RouteChange{
            .reason = RouteChangeReason::oldDeviceUnavailable,
            .previousOutputs =
                std::vector<AudioOutput>{{.portType = AudioPortType::external, .name = defaultBefore->name}},
        };
    }
    for (const auto& device : after) {
        if (!listed(before, device.id)) {
            return RouteChange{.reason = RouteChangeReason::newDeviceAvailable,
                               .previousOutputs = std::vector<AudioOutput>{}};
        }
    }
    return std::nullopt;
}

} // namespace vorn
