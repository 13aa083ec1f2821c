#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The kind of a sound output. Speakers built into the machine are not external; every
/// other kind (headphones, Bluetooth, USB, HDMI, a network sink) is.
enum class AudioPortType { builtInSpeaker, builtInReceiver, headphones, bluetooth, usb, hdmi, external };

struct AudioOutput {
    AudioPortType portType = AudioPortType::external;
    std::string name;
};

/// Why the outputs changed; the numbers are those of the audio session's notification.
namespace RouteChangeReason {
inline constexpr unsigned unknown = 0;
inline constexpr unsigned newDeviceAvailable = 1;
inline constexpr unsigned oldDeviceUnavailable = 2;
} // namespace RouteChangeReason

/// One change of the sound outputs. Either field may be missing (a notification without
/// the expected information), which its receivers ignore.
struct RouteChange {
    std::optional<unsigned> reason;
    /// The outputs in use before the change.
    std::optional<std::vector<AudioOutput>> previousOutputs;
};

/// Whether `outputs` hold one that is neither the built-in speaker nor the built-in receiver.
[[nodiscard]] bool hasExternalOutput(const std::vector<AudioOutput>& outputs);

} // namespace vorn
