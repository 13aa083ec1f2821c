#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorn {

/// The playback commands that the desktop (media keys, the panel's player) sends.
enum class RemoteCommand { play, pause, changePlaybackPosition, nextTrack, previousTrack };

/// A handler's answer; the numbers are those the command senders know.
enum class RemoteCommandStatus { success = 0, commandFailed = 200 };

/// One command as it arrives. `positionTime` (seconds) is set only for a change of the
/// playback position.
struct RemoteCommandEvent {
    RemoteCommand command = RemoteCommand::play;
    std::optional<double> positionTime = std::nullopt;
};

/// A registration of a handler, for removing it again.
struct RemoteCommandTarget {
    RemoteCommand command = RemoteCommand::play;
    std::uint64_t id = 0;
};

/// The desktop's command centre of this process: handlers registered per command, and
/// the commands that arrive handed to them. Main queue.
class RemoteCommandCenter {
public:
    using Handler = std::function<RemoteCommandStatus(const RemoteCommandEvent&)>;

    void setEnabled(RemoteCommand command, bool enabled);
    [[nodiscard]] bool isEnabled(RemoteCommand command) const;

    RemoteCommandTarget addTarget(RemoteCommand command, Handler handler);
    /// Removing a target that is not (or no longer) registered does nothing.
    void removeTarget(const RemoteCommandTarget& target);
    /// The number of handlers registered for `command`.
    [[nodiscard]] std::size_t targetCount(RemoteCommand command) const;

    /// Hands `event` to the handlers of its command, newest first, until one succeeds;
    /// command failed when the command is disabled, has no handler or all fail.
    RemoteCommandStatus send(const RemoteCommandEvent& event);

private:
    struct Entry {
        bool enabled = false;
        std::vector<std::pair<std::uint64_t, Handler>> handlers;
    };
    [[nodiscard]] static std::size_t slot(RemoteCommand command) { return static_cast<std::size_t>(command); }

    std::array<Entry, 5> m_entries;
    std::uint64_t m_nextId = 1;
};

} // namespace vorn
