#pragma once

#include "core/foundation/Relay.h"

#include <optional>
#include <string>

namespace vorn {

/// What the desktop shows about the sound this process plays.
struct NowPlayingInfo {
    std::string title;
    std::string artist;
    /// Seconds.
    double elapsedPlaybackTime = 0;
    double playbackDuration = 0;
    /// The playback rate while playing, 0 while paused.
    float playbackRate = 0;

    friend bool operator==(const NowPlayingInfo&, const NowPlayingInfo&) = default;
};

/// The now-playing information of this process, for the desktop's panel to read. Any
/// thread (a relay).
class NowPlayingInfoCenter {
public:
    /// None clears the information.
    void setNowPlayingInfo(std::optional<NowPlayingInfo> info) { m_info.accept(std::move(info)); }
    [[nodiscard]] const Relay<std::optional<NowPlayingInfo>>& nowPlayingInfo() const { return m_info; }

private:
    Relay<std::optional<NowPlayingInfo>> m_info{std::nullopt};
};

} // namespace vorn
