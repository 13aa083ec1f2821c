/*
 * Plays one audio file at a time and mirrors what happens into relays. Opening a file builds the
 * queue of its folder and loads it; the next and previous buttons and the end of a track go
 * through `playItem`, which picks a queue position and ends in the same `loadCurrentFile`.
 * `m_isPlaying` records that playback is wanted, not that sound is coming out, so a seek or a
 * track change can silence the player and still know whether to resume. Callbacks from a player
 * count only while that player is the one in `m_player`.
 */
#include "core/player/MusicPlayer.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Queue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace vorn {
namespace {

using namespace std::chrono_literals;

constexpr auto OBSERVER_INTERVAL = 33ms;
/// A seek this close to a known end counts as reaching it.
constexpr double END_MARGIN = 0.2;
/// Past this position the previous button restarts the track.
constexpr double RESTART_THRESHOLD = 5.0;

// Each command listed here needs a case in `handleCommand`: without one it would pass through the
// switch untouched and still be reported as a success.
constexpr std::array<RemoteCommand, 5> COMMANDS{RemoteCommand::play, RemoteCommand::pause,
                                                RemoteCommand::changePlaybackPosition, RemoteCommand::nextTrack,
                                                RemoteCommand::previousTrack};

// The overload with an error code keeps a file system error from throwing in the middle of a queue
// walk.
bool fileExists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

} // namespace

float levelForPower(float decibels) {
    // NaN fails both range comparisons, so without this test it would reach the formula and come
    // out as NaN. Negative infinity is caught by the lower bound.
    if (std::isnan(decibels) || decibels < -30.0F) {
        return 0.0F;
    }
    if (decibels >= -5.0F) {
        return 1.0F;
    }
    // Maps the 25 dB between the two bounds onto 0...1: -17.5 dB gives 12.5 / 25 = 0.5.
    return (decibels + 30.0F) / 25.0F;
}

// The seed is read from `m_dependencies`, as the parameter has been moved from by then. This
// relies on `m_dependencies` being declared before `m_random`.
MusicPlayer::MusicPlayer(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_random(m_dependencies.shuffleSeed ? *m_dependencies.shuffleSeed : std::random_device{}()) {}

// The command handlers and the route observer capture `this`, so they are unregistered before the
// members go. Work already waiting on the main queue is stopped by `m_alive` instead, whose weak
// copies no longer lock.
MusicPlayer::~MusicPlayer() {
    removeCommandTargets();
    if (m_routeObserver) {
        m_dependencies.routeChanges.removeObserver(*m_routeObserver);
    }
    m_playerObserver.cancel();
}

double MusicPlayer::playerPosition() const {
    return m_player ? m_player->currentTime() : 0.0;
}

void MusicPlayer::openFile(const std::filesystem::path& file) {
    setupRemoteCommands();
    m_currentFile = file;
    buildPlayQueue();
    loadCurrentFile(PlaybackStart::playing);
}

void MusicPlayer::removeCommandTargets() {
    for (const auto& target : m_commandTargets) {
        m_dependencies.remoteCommands.removeTarget(target);
    }
    m_commandTargets.clear();
}

void MusicPlayer::setupRemoteCommands() {
    // `openFile` comes through here each time, so the earlier handlers are removed first;
    // otherwise one button press would be handled once per opened file.
    removeCommandTargets();
    for (const auto command : COMMANDS) {
        m_dependencies.remoteCommands.setEnabled(command, true);
        m_commandTargets.push_back(m_dependencies.remoteCommands.addTarget(
            command, [this](const RemoteCommandEvent& event) { return handleCommand(event); }));
    }
    if (!m_routeObserver) {
        // Route changes come from the thread that watches the outputs.
        m_routeObserver = m_dependencies.routeChanges.addObserver(
            [this, alive = std::weak_ptr<int>(m_alive)](const RouteChange& change) {
                Queue::main()->async([this, alive, change] {
                    if (alive.lock()) {
                        handleRouteChange(change);
                    }
                });
            });
    }
}

// Runs a desktop command and reports whether it applied. A command that fails returns early and
// leaves the now-playing information as it was; the others share the update at the end, because
// `play`, `pause` and `seek` do not write it themselves.
RemoteCommandStatus MusicPlayer::handleCommand(const RemoteCommandEvent& event) {
    if (!m_player) {
        return RemoteCommandStatus::commandFailed;
    }
    switch (event.command) {
    case RemoteCommand::play:
        if (m_isPlaying.value()) {
            return RemoteCommandStatus::commandFailed;
        }
        play();
        break;
    case RemoteCommand::pause:
        if (!m_isPlaying.value()) {
            return RemoteCommandStatus::commandFailed;
        }
        pause();
        break;
    case RemoteCommand::changePlaybackPosition:
        if (!event.positionTime) {
            return RemoteCommandStatus::commandFailed;
        }
        // Silences the old position before the jump. `m_isPlaying` stays as it was, and `seek`
        // reads it to decide whether to resume.
        interruptPlayback();
        seek(*event.positionTime);
        break;
    case RemoteCommand::nextTrack:
        if (!goToNext()) {
            return RemoteCommandStatus::commandFailed;
        }
        break;
    case RemoteCommand::previousTrack:
        goToPrevious();
        break;
    }
    updateNowPlayingInfo();
    return RemoteCommandStatus::success;
}

void MusicPlayer::buildPlayQueue() {
    if (!m_currentFile) {
        return;
    }
    // The folder and the current file are compared in their canonical form, so that a
    // file opened through another spelling of its path still has its position.
    std::error_code error;
    auto folder = std::filesystem::weakly_canonical(m_currentFile->parent_path(), error);
    if (error) {
        folder = m_currentFile->parent_path();
    }
    // Only the folder is resolved, not the file name, so a symbolic link keeps the name under
    // which the listing shows it and can still be found in the queue.
    const auto current = folder / m_currentFile->filename();
    const auto entries = listPlayQueueFolder(folder);
    const PlayQueueOrder order{.ordering = m_dependencies.settings.integer(SettingsKey::fileOrdering),
                               .ascending = m_dependencies.settings.boolean(SettingsKey::fileSorting),
                               .shuffle = m_isShuffle.value()};
    auto queue = makePlayQueue(entries, current, order, m_random);
    m_playQueue = std::move(queue.items);
    m_queueIndex = queue.index;
}

void MusicPlayer::playItem(std::size_t index, PlaybackStart start) {
    if (index >= m_playQueue.size()) {
        return;
    }
    // The position moves before the load, so after a file that cannot be played the next button
    // continues from that file, not from the one before it.
    m_queueIndex = index;
    m_currentFile = m_playQueue[index];
    loadCurrentFile(start);
}

void MusicPlayer::loadCurrentFile(PlaybackStart start) {
    if (!m_currentFile) {
        return;
    }
    // The old player goes first, with its playback and its timer, so that two files never
    // sound at once and nothing of the old one reaches the relays.
    m_playerObserver.cancel();
    m_player.reset();
    // Counted before the player is made, so a failed load counts too. `seek` depends on this to
    // notice that a load took place.
    m_loadCount.accept(m_loadCount.value() + 1);

    auto made = m_dependencies.makeAudioPlayer(*m_currentFile);
    if (!made) {
        Debug::log("[player] cannot play " + m_currentFile->string() + ": " + made.error().message);
        m_isPlaying.accept(false);
        m_channelPower.accept({0.0F, 0.0F});
        m_currentTime.accept(0.0);
        m_duration.accept(0.0);
        m_metaData.accept(songMetaData(*m_currentFile, {}));
        updateNowPlayingInfo();
        return;
    }
    m_player = std::move(*made);
    // A new player knows nothing of the earlier settings, so the delegate, rate and volume are set
    // before it starts. The delegate comes first, so that an early callback is not missed.
    m_player->setDelegate(this);
    m_player->setRate(m_rate.value());
    m_player->setVolume(m_volume.value());
    m_currentTime.accept(0.0);
    m_duration.accept(m_player->duration().value_or(0.0));
    if (start == PlaybackStart::paused) {
        pause();
    } else {
        play();
    }
    // The tags are read after playback has started, so listeners to the other relays may still see
    // the previous file's metadata. The now-playing information is not written on this path;
    // `handleCommand` and `handlePlaybackFinished` do that after the load.
    m_metaData.accept(songMetaData(*m_currentFile, m_dependencies.readTags(*m_currentFile)));
}

// Requires a player. Keeps the shown position between 0 and a known length: with a length of 180
// s, a reading of 180.04 becomes 180.
double MusicPlayer::clampedPlayerPosition() const {
    double position = m_player->currentTime();
    if (m_player->duration()) {
        position = std::min(position, *m_player->duration());
    }
    // Written as a test for greater than 0, so that NaN also becomes 0.
    return position > 0 ? position : 0.0;
}

PlaybackStart MusicPlayer::startAsWanted() const {
    return m_isPlaying.value() ? PlaybackStart::playing : PlaybackStart::paused;
}

void MusicPlayer::play() {
    if (!m_player) {
        return;
    }
    m_player->play();
    startPlayerObserver();
    m_currentTime.accept(clampedPlayerPosition());
    m_isPlaying.accept(true);
}

void MusicPlayer::pause() {
    if (!m_player) {
        return;
    }
    m_player->pause();
    stopPlayerObserver();
    m_channelPower.accept({0.0F, 0.0F});
    m_isPlaying.accept(false);
}

// The difference from `pause` is that `m_isPlaying` is left alone.
void MusicPlayer::interruptPlayback() {
    if (m_player) {
        m_player->pause();
    }
    stopPlayerObserver();
    m_channelPower.accept({0.0F, 0.0F});
}

void MusicPlayer::seek(double seconds) {
    // Negative, infinite and NaN targets all become 0, so the end test below works on a real
    // number.
    seconds = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // Only a known length has an end to reach: an estimated one may lie short of the real end.
    if (m_player && m_player->duration() && *m_player->duration() - seconds <= END_MARGIN) {
        // The load count is compared rather than the player's address, since a new player could be
        // placed at the address of the one just freed.
        const auto load = m_loadCount.value();
        handlePlaybackFinished(*m_player);
        // The finish may have loaded the next file; only a player still current is rewound.
        if (m_player && m_loadCount.value() == load) {
            // At the end of the queue the shown position stays at the track's length while the
            // player itself goes back to 0, so a later `play` starts from the beginning.
            m_player->setCurrentTime(0);
        }
        return;
    }
    if (m_player) {
        m_player->setCurrentTime(seconds);
        m_seeked.accept(seconds);
    }
    m_currentTime.accept(seconds);
    if (m_isPlaying.value()) {
        play();
    }
}

// Requires a player, which `handlePlaybackFinished` has checked before calling.
void MusicPlayer::restartTrack() {
    // Straight to 0: through `seek`, a track of 0.2 s or less would count as finished
    // again at once, without end.
    m_player->setCurrentTime(0);
    m_seeked.accept(0.0);
    m_currentTime.accept(0.0);
    if (m_isPlaying.value()) {
        play();
    }
}

void MusicPlayer::handlePlaybackFinished(AudioPlayer& finished) {
    if (&finished != m_player.get()) {
        return;
    }
    // `finished` is the object that `m_player` owns, and `playItem` destroys it, so it must not be
    // used after the branches below.
    m_currentTime.accept(finished.duration().value_or(m_duration.value()));
    // Repeat is tested before the queue, so a repeated track never moves on.
    if (m_isRepeat.value()) {
        interruptPlayback();
        restartTrack();
    } else if (const auto next = nextPosition()) {
        playItem(*next, startAsWanted());
    } else {
        pause();
    }
    updateNowPlayingInfo();
    // Told last, so the delegate finds the new track, position and now-playing information in
    // place.
    if (m_delegate != nullptr) {
        m_delegate->playerDidFinishTrack();
    }
}

void MusicPlayer::startPlayerObserver() {
    m_playerObserver = Timer::repeating(Queue::main(), OBSERVER_INTERVAL, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock()) {
            updatePlaybackProgress();
        }
    });
}

void MusicPlayer::stopPlayerObserver() {
    m_playerObserver.cancel();
}

void MusicPlayer::updatePlaybackProgress() {
    // Playback can be wanted while the player is silent, as during a seek; such a tick must not
    // overwrite the position or the cleared levels.
    if (!m_player || !m_player->isPlaying() || !m_isPlaying.value()) {
        return;
    }
    m_currentTime.accept(clampedPlayerPosition());
    // The meters are refreshed before the powers are read. With fewer than two channels, channel 1
    // is not asked for and both levels show channel 0.
    m_player->updateMeters();
    const float first = m_player->averagePower(0);
    const float second = m_player->numberOfChannels() < 2 ? first : m_player->averagePower(1);
    m_channelPower.accept({levelForPower(first), levelForPower(second)});
}

void MusicPlayer::updateNowPlayingInfo() {
    if (!m_player) {
        m_dependencies.nowPlaying.setNowPlayingInfo(std::nullopt);
        return;
    }
    const auto metaData = m_metaData.value();
    m_dependencies.nowPlaying.setNowPlayingInfo(NowPlayingInfo{
        .title = metaData.title,
        .artist = metaData.artist,
        .elapsedPlaybackTime = m_player->currentTime(),
        .playbackDuration = m_duration.value(),
        .playbackRate = m_isPlaying.value() ? m_rate.value() : 0.0F,
    });
}

void MusicPlayer::reset() {
    if (m_player) {
        m_player->pause();
    }
    m_playerObserver.cancel();
    // Dropping the player before the last call makes `updateNowPlayingInfo` clear the desktop's
    // information. The volume and the load count are kept.
    m_player.reset();
    m_playQueue.clear();
    m_currentFile.reset();
    m_rate.accept(1.0F);
    m_isRepeat.accept(false);
    m_isShuffle.accept(false);
    buildPlayQueue();
    m_queueIndex.reset();
    updateNowPlayingInfo();
}

void MusicPlayer::handleRouteChange(const RouteChange& change) {
    if (change.reason != RouteChangeReason::oldDeviceUnavailable || !change.previousOutputs) {
        return;
    }
    // The outputs from before the change are examined, since the device that went away is no
    // longer among the present ones.
    if (hasExternalOutput(*change.previousOutputs) && m_isPlaying.value()) {
        pause();
        updateNowPlayingInfo();
    }
}

void MusicPlayer::setRate(float rate) {
    if (m_player) {
        m_player->setRate(rate);
    }
    m_rate.accept(rate);
}

void MusicPlayer::setVolume(float volume) {
    // The finite test comes first because `std::clamp` would let NaN through. Any non-finite value
    // gives full volume, and 1.4 becomes 1.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0F, 1.0F) : 1.0F;
    if (m_player) {
        m_player->setVolume(volume);
    }
    m_volume.accept(volume);
}

// Files are checked at the time of the call, so one deleted after the queue was built is skipped.
std::optional<std::size_t> MusicPlayer::nextPosition() const {
    return nextExistingPosition(m_playQueue, m_queueIndex, fileExists);
}

std::optional<std::size_t> MusicPlayer::previousPosition() const {
    return previousExistingPosition(m_playQueue, m_queueIndex, fileExists);
}

bool MusicPlayer::goToNext() {
    const auto next = nextPosition();
    if (!next) {
        return false;
    }
    // True means that the queue moved on, even if the file then failed to load.
    playItem(*next, startAsWanted());
    return true;
}

void MusicPlayer::goToPrevious() {
    // Judged by the position shown to the user: at 5.0 s the previous file is loaded, at 5.1 s the
    // track restarts. Without an earlier file, control falls through to the restart.
    if (m_currentTime.value() <= RESTART_THRESHOLD) {
        if (const auto previous = previousPosition()) {
            playItem(*previous, startAsWanted());
            return;
        }
    }
    interruptPlayback();
    seek(0);
}

void MusicPlayer::audioPlayerDidFinishPlaying(AudioPlayer& player) {
    handlePlaybackFinished(player);
}

void MusicPlayer::audioPlayerDidFail(AudioPlayer& player, const std::string& message) {
    // A late report from a replaced player must not pause the new one.
    if (&player != m_player.get()) {
        return;
    }
    // Not an end: the file stays where it broke off, and nothing moves on.
    Debug::log("[player] playback of " + (m_currentFile ? m_currentFile->string() : std::string()) +
               " stopped: " + message);
    pause();
    updateNowPlayingInfo();
}

void MusicPlayer::audioPlayerDurationDidChange(AudioPlayer& player) {
    if (&player == m_player.get()) {
        // The length may become known only after loading. Just the relay changes here; the desktop
        // sees the new value at the next write of the now-playing information.
        m_duration.accept(player.duration().value_or(0.0));
    }
}

} // namespace vorn
