#pragma once

#include "core/player/AudioPlayer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace vorn {

struct GstAudioPlayerOptions {
    /// The sound output, as a GStreamer element description: the desktop's default
    /// output in the program, a silent clocked sink ("fakesink sync=true") in tests.
    std::string audioSink = "autoaudiosink";
    /// How long opening may take before the file counts as unplayable.
    std::chrono::milliseconds prerollTimeout{5000};
};

/// An audio player over a GStreamer playbin: tempo-corrected rate changes, a level meter
/// every 33 ms and the desktop's sound output. The engine's messages are taken on its own
/// threads and handed to the main queue (ends, errors, duration changes) or kept under a
/// lock (levels); none piles up on the bus, and none of a player that is gone, or of a
/// position left by a seek, reaches the delegate. Main queue.
class GstAudioPlayer final : public AudioPlayer {
public:
    /// Opens `file` paused and waits until it is ready to play (at most the preroll
    /// time-out). Fails when the file holds no audio the engine can decode, when it is not
    /// ready in time, and when a needed engine part is missing.
    [[nodiscard]] static tl::expected<std::unique_ptr<GstAudioPlayer>, AudioPlayerError>
    open(const std::filesystem::path& file, const GstAudioPlayerOptions& options = {});
    /// A factory that opens files with `options`.
    [[nodiscard]] static AudioPlayerFactory factory(GstAudioPlayerOptions options = {});

    ~GstAudioPlayer() override;
    GstAudioPlayer(const GstAudioPlayer&) = delete;
    GstAudioPlayer& operator=(const GstAudioPlayer&) = delete;

    void setDelegate(AudioPlayerDelegate* delegate) override;
    void play() override;
    void pause() override;
    [[nodiscard]] bool isPlaying() const override;
    [[nodiscard]] std::optional<double> duration() const override;
    [[nodiscard]] double currentTime() const override;
    void setCurrentTime(double seconds) override;
    void setRate(float rate) override;
    [[nodiscard]] float rate() const override;
    void setVolume(float volume) override;
    [[nodiscard]] int numberOfChannels() const override;
    void updateMeters() override;
    [[nodiscard]] float averagePower(int channel) const override;

    struct State;

private:
    explicit GstAudioPlayer(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace vorn
