#pragma once

#include "core/player/GstAudioPlayer.h"
#include "core/player/MusicPlayer.h"
#include "core/player/NowPlayingInfoCenter.h"
#include "core/player/RemoteCommandCenter.h"
#include "core/player/RouteChangeCenter.h"
#include "shell/player/MusicPlayerViewController.h"

#include <QPointer>

#include <filesystem>
#include <memory>

class QWidget;

namespace vorn {
class Settings;
}

namespace vorn::shell {

class AudioRouteMonitor;
class MprisService;

/// The music player of the program with what it talks to: the desktop's command and
/// now-playing centre (MPRIS on the session bus), the watch on the sound outputs, and its
/// screen over the main window. Made once in main. GUI thread.
class MusicPlayerSetup {
public:
    explicit MusicPlayerSetup(Settings& settings, GstAudioPlayerOptions options = {});
    ~MusicPlayerSetup();
    MusicPlayerSetup(const MusicPlayerSetup&) = delete;
    MusicPlayerSetup& operator=(const MusicPlayerSetup&) = delete;

    [[nodiscard]] MusicPlayer& player() { return m_player; }

    /// The launch's hand-over: the player's command handlers; the first time also the
    /// desktop's media keys and panel (MPRIS).
    void setupRemoteCommands();
    /// The screen opens over `window`, which must outlive this.
    void setWindow(QWidget& window);
    /// Opening an audio file (the file manager, the desktop's OpenUri): the player loads it
    /// and its screen shows (without a window, only the player loads it). The first file
    /// starts the watch on the sound outputs.
    void openFile(const std::filesystem::path& file);
    /// The screen; null before `setWindow`.
    [[nodiscard]] MusicPlayerViewController* viewController() const { return m_viewController; }

private:
    RemoteCommandCenter m_commands;
    NowPlayingInfoCenter m_nowPlaying;
    RouteChangeCenter m_routeChanges;
    MusicPlayer m_player;
    QPointer<QWidget> m_window;
    // Owned by the window; deleted here when the window is still there.
    QPointer<MusicPlayerViewController> m_viewController;
    std::unique_ptr<MprisService> m_mpris;
    std::unique_ptr<AudioRouteMonitor> m_routeMonitor;
};

} // namespace vorn::shell
