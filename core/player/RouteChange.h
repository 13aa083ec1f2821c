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

/// One sound output device as the desktop lists it.
struct AudioOutputDevice {
    std::string id;
    std::string name;
};

/// The route change that a new list of output devices makes. The default device gone:
/// reason 2 with it as the previous output, as an external one (a machine's built-in
/// speaker does not vanish from the list, headphones, USB and Bluetooth devices do). A new
/// device: reason 1. Otherwise none.
[[nodiscard]] std::optional<RouteChange> routeChangeBetween(const std::vector<AudioOutputDevice>& before,
                                                            const std::optional<AudioOutputDevice>& defaultBefore,
                                                            const std::vector<AudioOutputDevice>& after);

} // namespace vorn
