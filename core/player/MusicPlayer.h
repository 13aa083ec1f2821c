#pragma once

#include "core/foundation/Relay.h"
#include "core/foundation/Settings.h"
#include "core/foundation/Timer.h"
#include "core/player/AudioPlayer.h"
#include "core/player/NowPlayingInfoCenter.h"
#include "core/player/PlayQueue.h"
#include "core/player/RemoteCommandCenter.h"
#include "core/player/RouteChangeCenter.h"
#include "core/player/SongMetaData.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace vorn {

/// Told when a track has finished (after the player moved on). Main queue.
class MusicPlayerDelegate {
public:
    virtual ~MusicPlayerDelegate() = default;
    virtual void playerDidFinishTrack() = 0;
};

/// Whether a file starts playing once loaded or waits paused.
enum class PlaybackStart { playing, paused };

/// The level (0...1) shown for a channel's average power in decibels: 0 below -30 dB,
/// 1 from -5 dB, linear between. NaN gives 0.
[[nodiscard]] float levelForPower(float decibels);

/// The music player: plays the audio files of one folder in a queue, one at a time, and
/// publishes its state through relays for the player screen and the desktop's panel. It
/// answers the desktop's playback commands, keeps the now-playing information, pauses
/// when an external output goes away, and samples the level of both channels about
/// thirty times a second while playing. Made once in main; lives on the main queue
/// (every operation, relay write, timer tick and player callback happens there).
class MusicPlayer final : public AudioPlayerDelegate {
public:
    struct Dependencies {
        AudioPlayerFactory makeAudioPlayer;
        RemoteCommandCenter& remoteCommands;
        NowPlayingInfoCenter& nowPlaying;
        RouteChangeCenter& routeChanges;
        /// "fileOrdering" and "fileSorting" order the queue.
        Settings& settings;
        std::function<SongTags(const std::filesystem::path&)> readTags = readSongTags;
        /// Seeds the shuffle; none seeds it from the system's random source.
        std::optional<std::uint64_t> shuffleSeed = std::nullopt;
    };

    explicit MusicPlayer(Dependencies dependencies);
    ~MusicPlayer() override;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    /// Playback is wanted: set by `play`, cleared by `pause`.
    [[nodiscard]] const Relay<bool>& isPlaying() const { return m_isPlaying; }
    [[nodiscard]] const Relay<bool>& isRepeat() const { return m_isRepeat; }
    [[nodiscard]] const Relay<bool>& isShuffle() const { return m_isShuffle; }
    /// Seconds; 0 while the loaded file's length is unknown.
    [[nodiscard]] const Relay<double>& duration() const { return m_duration; }
    /// The position shown to the user, seconds.
    [[nodiscard]] const Relay<double>& currentTime() const { return m_currentTime; }
    [[nodiscard]] const Relay<float>& rate() const { return m_rate; }
    [[nodiscard]] const Relay<SongMetaData>& metaData() const { return m_metaData; }
    /// The level of channel 0 and channel 1, each 0...1.
    [[nodiscard]] const Relay<std::array<float, 2>>& channelPower() const { return m_channelPower; }
    /// The playback volume, 0...1; kept across loads and resets.
    [[nodiscard]] const Relay<float>& volume() const { return m_volume; }
    /// How many loads have been made; each load is a new track for the desktop's panel.
    [[nodiscard]] const Relay<std::uint64_t>& loadCount() const { return m_loadCount; }
    /// The position after each seek of the loaded file (the initial value means none yet).
    [[nodiscard]] const Relay<double>& seeked() const { return m_seeked; }

    [[nodiscard]] const std::vector<std::filesystem::path>& playQueue() const { return m_playQueue; }
    /// The position of the loaded file in the queue; none when it is not in it.
    [[nodiscard]] std::optional<std::size_t> queueIndex() const { return m_queueIndex; }
    [[nodiscard]] const std::optional<std::filesystem::path>& currentFile() const { return m_currentFile; }
    void setCurrentFile(std::optional<std::filesystem::path> file) { m_currentFile = std::move(file); }
    /// Whether a file is loaded in an audio player (false after a failed load and a reset).
    [[nodiscard]] bool hasPlayer() const { return m_player != nullptr; }
    /// The audio player's own position (0 without a player).
    [[nodiscard]] double playerPosition() const;
    [[nodiscard]] bool isObservingPlayer() const { return m_playerObserver.isValid(); }

    void setDelegate(MusicPlayerDelegate* delegate) { m_delegate = delegate; }

    /// Opening an audio file from the file manager: installs the commands, makes `file`
    /// current, builds its folder's queue and loads it playing.
    void openFile(const std::filesystem::path& file);

    /// (Re)installs the five command handlers; observes route changes (once).
    void setupRemoteCommands();
    /// Rebuilds the queue from the folder of the current file; nothing without one.
    void buildPlayQueue();
    /// Makes the queue item at `index` current and loads it; an index outside the queue does nothing.
    void playItem(std::size_t index, PlaybackStart start);
    /// Opens the current file in a new audio player, reads its tags, then plays or pauses.
    /// When no player can be made: no player, not playing, times 0, the file's name as
    /// title, the now-playing information cleared; the reason is logged.
    void loadCurrentFile(PlaybackStart start);
    void play();
    void pause();
    /// Pauses the audio for a seek without changing `isPlaying`.
    void interruptPlayback();
    /// Moves to `seconds`; within 0.2 s of a known end it counts as the end of the track.
    void seek(double seconds);
    /// (Re)starts the 0.033-second progress and level timer.
    void startPlayerObserver();
    /// Stops that timer (while the program is in the background, and on pause).
    void stopPlayerObserver();
    /// One tick of the timer: the position and the levels, while playing.
    void updatePlaybackProgress();
    /// Writes the now-playing information, or clears it without a player.
    void updateNowPlayingInfo();
    /// Forgets the file, the queue, the rate and the modes (the screen was dismissed).
    void reset();
    /// The end of the loaded file: repeat, the next existing file, or pause at the end.
    /// A player that is no longer the loaded one changes nothing.
    void handlePlaybackFinished(AudioPlayer& finished);
    /// Pauses when an external output went away while playing. Main queue.
    void handleRouteChange(const RouteChange& change);

    void setRepeat(bool repeat) { m_isRepeat.accept(repeat); }
    /// Flips the mode only; the screen rebuilds the queue afterwards.
    void setShuffle(bool shuffle) { m_isShuffle.accept(shuffle); }
    /// On the audio player (when one exists) and in `rate`.
    void setRate(float rate);
    void setVolume(float volume);

    /// The next-walk and the back-walk over the queue: the nearest later (earlier) item
    /// whose file still exists.
    [[nodiscard]] std::optional<std::size_t> nextPosition() const;
    [[nodiscard]] std::optional<std::size_t> previousPosition() const;
    /// The next button: the next-walk's item, paused unless playback is wanted; false when
    /// there is none (then nothing happens).
    bool goToNext();
    /// The previous button: past 5 s, or with no earlier file, the track restarts; else the
    /// back-walk's item, paused unless playback is wanted.
    void goToPrevious();

    void audioPlayerDidFinishPlaying(AudioPlayer& player) override;
    void audioPlayerDidFail(AudioPlayer& player, const std::string& message) override;
    void audioPlayerDurationDidChange(AudioPlayer& player) override;

private:
    [[nodiscard]] double clampedPlayerPosition() const;
    [[nodiscard]] PlaybackStart startAsWanted() const;
    void restartTrack();
    void removeCommandTargets();
    RemoteCommandStatus handleCommand(const RemoteCommandEvent& event);

    Dependencies m_dependencies;
    std::mt19937_64 m_random;

    Relay<bool> m_isPlaying{false};
    Relay<bool> m_isRepeat{false};
    Relay<bool> m_isShuffle{false};
    Relay<double> m_duration{0.0};
    Relay<double> m_currentTime{0.0};
    Relay<float> m_rate{1.0F};
    Relay<SongMetaData> m_metaData;
    Relay<std::array<float, 2>> m_channelPower{std::array<float, 2>{0.0F, 0.0F}};
    Relay<float> m_volume{1.0F};
    Relay<std::uint64_t> m_loadCount{0};
    Relay<double> m_seeked{0.0};

    std::vector<std::filesystem::path> m_playQueue;
    std::optional<std::size_t> m_queueIndex;
    std::unique_ptr<AudioPlayer> m_player;
    Timer m_playerObserver;
    std::optional<std::filesystem::path> m_currentFile;
    MusicPlayerDelegate* m_delegate = nullptr;
    std::vector<RemoteCommandTarget> m_commandTargets;
    std::optional<std::uint64_t> m_routeObserver;
    // Held weakly by the work that reaches the main queue later (route changes, ticks).
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vorn
