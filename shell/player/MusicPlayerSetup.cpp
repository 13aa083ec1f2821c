#include "shell/player/MusicPlayerSetup.h"

#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/player/PulseSinkPortSource.h"
#include "shell/player/AudioRouteMonitor.h"
#include "shell/player/MprisService.h"
#include "shell/player/MusicPlayerViewController.h"

#include <QDBusConnection>
#include <QWidget>

namespace vorn::shell {

MusicPlayerSetup::MusicPlayerSetup(Settings& settings, GstAudioPlayerOptions options)
    : m_player({.makeAudioPlayer = GstAudioPlayer::factory(std::move(options)),
                .remoteCommands = m_commands,
                .nowPlaying = m_nowPlaying,
                .routeChanges = m_routeChanges,
                .settings = settings}) {}

MusicPlayerSetup::~MusicPlayerSetup() {
    // The screen and the bus object let go of the player before it goes.
    delete m_viewController;
    m_mpris.reset();
    m_routeMonitor.reset();
}

void MusicPlayerSetup::setupRemoteCommands() {
    m_player.setupRemoteCommands();
    if (!m_mpris) {
        m_mpris = std::make_unique<MprisService>(MprisService::Dependencies{
            .player = m_player,
            .commands = m_commands,
            .documents = Paths::documents(),
            .openFile = [this](const std::filesystem::path& file) { openFile(file); },
            .raise =
                [this] {
                    if (m_window) {
                        m_window->show();
                        m_window->raise();
                        m_window->activateWindow();
                    }
                },
        });
        m_mpris->registerOn(QDBusConnection::sessionBus());
    }
}

void MusicPlayerSetup::setWindow(QWidget& window) {
    m_window = &window;
    delete m_viewController;
    m_viewController = new MusicPlayerViewController(m_player, &window);
}

void MusicPlayerSetup::openFile(const std::filesystem::path& file) {
    // Only what plays needs the watch on the outputs. Made at the first file rather than
    // at the launch: asking the sound server for its devices can hold the GUI thread for a
    // while when no sound server runs.
    if (!m_routeMonitor) {
        m_routeMonitor = std::make_unique<AudioRouteMonitor>(m_routeChanges, std::make_unique<PulseSinkPortSource>());
    }
    if (m_viewController) {
        m_viewController->openFile(file);
    } else {
        m_player.openFile(file);
    }
}

} // namespace vorn::shell
