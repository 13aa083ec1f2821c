/*
 * Sets the playback category and then activates the session; the launch and each activation both
 * call it, so a session must accept repeated calls.
 */
#include "core/app/AudioSession.h"

namespace vorn {

void configureAudioSessionForPlayback(AudioSession& session) {
    constexpr std::uint32_t options = AudioSessionOption::mixWithOthers | AudioSessionOption::allowBluetooth |
                                      AudioSessionOption::allowBluetoothA2DP | AudioSessionOption::allowAirPlay;
    if (session.setCategory(AudioSessionCategory::playback, options)) {
        session.setActive(true);
    }
}

} // namespace vorn
