#pragma once

#include <tl/expected.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {

class AudioPlayer;

/// What an audio player tells its owner, on the main queue. Each call names the player
/// it comes from, so that the owner can ignore a player it has already replaced.
class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    /// The file played to its end; the player now rests paused at 0.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player) = 0;
    /// Playback broke off (a decoding or output error); the player rests paused where it was.
    virtual void audioPlayerDidFail(AudioPlayer& player, const std::string& message) = 0;
    /// The duration became known or changed (files without a length in their header).
    virtual void audioPlayerDurationDidChange(AudioPlayer& player) = 0;
};

/// Why an audio player could not be made for a file.
struct AudioPlayerError {
    enum class Code {
        /// The file cannot be read or holds no audio the player can decode.
        unplayable,
        /// The file did not become ready in time.
        timedOut,
        /// The playback engine or one of its parts is missing.
        engineUnavailable,
    };
    Code code;
    std::string message;
};

/// One loaded audio file and its playback: start, pause, position, rate, volume and the
/// level of each channel. Made by an `AudioPlayerFactory`; owned and used on the main
/// queue; calls its delegate there.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void setDelegate(AudioPlayerDelegate* delegate) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    /// True between `play` and `pause`, the end of the file or an error.
    [[nodiscard]] virtual bool isPlaying() const = 0;

    /// The length of the file in seconds; none while it is not known.
    [[nodiscard]] virtual std::optional<double> duration() const = 0;
    /// The playback position in seconds of the file (not of the wall clock).
    [[nodiscard]] virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;

    /// Playback speed without changing the pitch (0.5 to 2.0).
    virtual void setRate(float rate) = 0;
    [[nodiscard]] virtual float rate() const = 0;
    /// Linear gain, 0 (silent) to 1 (as recorded).
    virtual void setVolume(float volume) = 0;

    [[nodiscard]] virtual int numberOfChannels() const = 0;
    /// Takes the latest level measurement for `averagePower`.
    virtual void updateMeters() = 0;
    /// The average power of `channel` in decibels relative to full scale (0 loudest);
    /// very low for silence and for a channel that does not exist.
    [[nodiscard]] virtual float averagePower(int channel) const = 0;
};

/// Makes the audio player for a file, or says why it cannot. Main queue.
using AudioPlayerFactory =
    std::function<tl::expected<std::unique_ptr<AudioPlayer>, AudioPlayerError>(const std::filesystem::path& file)>;

} // namespace vorn
