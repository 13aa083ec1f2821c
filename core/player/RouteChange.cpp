#include "core/player/RouteChange.h"

#include <algorithm>

namespace vorn {

bool hasExternalOutput(const std::vector<AudioOutput>& outputs) {
    return std::any_of(outputs.begin(), outputs.end(), [](const AudioOutput& output) {
        return output.portType != AudioPortType::builtInSpeaker && output.portType != AudioPortType::builtInReceiver;
    });
}

} // namespace vorn
