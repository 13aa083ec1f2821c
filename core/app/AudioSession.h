#pragma once

#include <cstdint>

namespace vorn {

enum class AudioSessionCategory { playback };

/// Option bits of `AudioSession::setCategory`.
namespace AudioSessionOption {
inline constexpr std::uint32_t mixWithOthers = 0x1;
inline constexpr std::uint32_t allowBluetooth = 0x4;
inline constexpr std::uint32_t allowBluetoothA2DP = 0x20;
inline constexpr std::uint32_t allowAirPlay = 0x40;
} // namespace AudioSessionOption

/// The process's audio session: what kind of sound it makes and whether it is active.
/// Main queue.
class AudioSession {
public:
    virtual ~AudioSession() = default;
    /// False when the category could not be set.
    virtual bool setCategory(AudioSessionCategory category, std::uint32_t options) = 0;
    /// False when the session could not be (de)activated.
    virtual bool setActive(bool active) = 0;
};

/// The audio session on the Linux desktop: the sound server mixes every stream and
/// routes it itself, so there is nothing to set; every call succeeds. Main queue.
class NullAudioSession final : public AudioSession {
public:
    bool setCategory(AudioSessionCategory, std::uint32_t) override { return true; }
    bool setActive(bool) override { return true; }
};

/// Playback with mixing, Bluetooth, Bluetooth A2DP and AirPlay (0x65); the session is
/// made active only when that succeeded. Errors are ignored: playback then runs with
/// the session as it was. Main queue.
void configureAudioSessionForPlayback(AudioSession& session);

} // namespace vorn
