#pragma once

#include "core/player/AudioPlayer.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorn::test {

/// How a scripted audio player behaves for one file.
struct FakeAudioScript {
    std::optional<double> duration = 10.0;
    int channels = 2;
    /// Average power of each channel, decibels.
    std::array<float, 2> powers{-60.0F, -60.0F};
};

class FakeAudioPlayerFactory;

/// An audio player that plays nothing: its position moves only when the test calls
/// `advance`, and its end, errors and duration changes come when the test says so.
class FakeAudioPlayer final : public AudioPlayer {
public:
    FakeAudioPlayer(FakeAudioPlayerFactory& factory, std::filesystem::path file, FakeAudioScript script);
    ~FakeAudioPlayer() override;

    void setDelegate(AudioPlayerDelegate* delegate) override { m_delegate = delegate; }
    void play() override { m_playing = true; }
    void pause() override { m_playing = false; }
    [[nodiscard]] bool isPlaying() const override { return m_playing; }
    [[nodiscard]] std::optional<double> duration() const override { return m_script.duration; }
    [[nodiscard]] double currentTime() const override { return m_position; }
    void setCurrentTime(double seconds) override;
    void setRate(float rate) override { m_rate = rate; }
    [[nodiscard]] float rate() const override { return m_rate; }
    void setVolume(float volume) override { m_volume = volume; }
    [[nodiscard]] int numberOfChannels() const override { return m_script.channels; }
    void updateMeters() override { ++m_meterUpdates; }
    [[nodiscard]] float averagePower(int channel) const override;

    /// Moves the position by `seconds` × rate while playing (not past the duration).
    void advance(double seconds);
    /// The end of the file, as the engine reports it: paused at 0, then the delegate.
    void finish();
    /// A playback error: paused where it is, then the delegate.
    void fail(const std::string& message);
    /// A new duration, then the delegate.
    void changeDuration(std::optional<double> duration);
    void setPowers(std::array<float, 2> powers) { m_script.powers = powers; }

    [[nodiscard]] const std::filesystem::path& file() const { return m_file; }
    [[nodiscard]] float volume() const { return m_volume; }
    [[nodiscard]] int meterUpdates() const { return m_meterUpdates; }
    [[nodiscard]] int seekCount() const { return m_seeks; }

private:
    FakeAudioPlayerFactory& m_factory;
    std::filesystem::path m_file;
    FakeAudioScript m_script;
    AudioPlayerDelegate* m_delegate = nullptr;
    bool m_playing = false;
    double m_position = 0;
    float m_rate = 1.0F;
    float m_volume = 1.0F;
    int m_meterUpdates = 0;
    int m_seeks = 0;
};

/// Makes scripted players: the default script, one per file name, or a refusal for the
/// names listed as unplayable. Keeps track of the players alive. Test thread only.
class FakeAudioPlayerFactory {
public:
    [[nodiscard]] AudioPlayerFactory factory();

    FakeAudioScript defaultScript;
    /// Scripts by file name.
    std::map<std::string, FakeAudioScript> scripts;
    /// File names for which no player can be made.
    std::set<std::string> unplayable;

    /// The player made last, while it is alive; else none.
    [[nodiscard]] FakeAudioPlayer* current() const;
    /// The names of the files opened, in order (refused ones too).
    [[nodiscard]] const std::vector<std::string>& opened() const { return m_opened; }
    [[nodiscard]] std::size_t alive() const { return m_alive.size(); }

private:
    friend class FakeAudioPlayer;
    std::vector<std::string> m_opened;
    std::set<const FakeAudioPlayer*> m_alive;
    FakeAudioPlayer* m_last = nullptr;
};

} // namespace vorn::test
