/*
 * Runs scripted players whose state changes only when told to. Each player adds itself to the
 * factory that made it and removes itself on destruction, so the factory must outlive its players
 * and the function `factory()` returns. The calls that report an event change the state first and
 * call the delegate last, so the delegate reads the new state.
 */
#include "tests/support/FakeAudioPlayer.h"

#include <algorithm>

namespace vorn::test {

FakeAudioPlayer::FakeAudioPlayer(FakeAudioPlayerFactory& factory, std::filesystem::path file, FakeAudioScript script)
    : m_factory(factory), m_file(std::move(file)), m_script(script) {
    m_factory.m_alive.insert(this);
}

FakeAudioPlayer::~FakeAudioPlayer() {
    m_factory.m_alive.erase(this);
    // An older player that dies after a newer one was made leaves `current()` on the newer one.
    if (m_factory.m_last == this) {
        m_factory.m_last = nullptr;
    }
}

void FakeAudioPlayer::setCurrentTime(double seconds) {
    m_position = std::max(0.0, seconds);
    ++m_seeks;
}

float FakeAudioPlayer::averagePower(int channel) const {
    return channel >= 0 && channel < m_script.channels && channel < 2 ? m_script.powers[channel] : -160.0F;
}

void FakeAudioPlayer::advance(double seconds) {
    if (!m_playing) {
        return;
    }
    // At rate 1.5, `advance(2)` moves 3 seconds; from 9 of 10 seconds it stops at 10, still
    // playing until `finish()`.
    m_position += seconds * m_rate;
    if (m_script.duration) {
        m_position = std::min(m_position, *m_script.duration);
    }
}

void FakeAudioPlayer::finish() {
    m_playing = false;
    m_position = 0;
    if (m_delegate != nullptr) {
        m_delegate->audioPlayerDidFinishPlaying(*this);
    }
}

void FakeAudioPlayer::fail(const std::string& message) {
    m_playing = false;
    if (m_delegate != nullptr) {
        m_delegate->audioPlayerDidFail(*this, message);
    }
}

void FakeAudioPlayer::changeDuration(std::optional<double> duration) {
    m_script.duration = duration;
    if (m_delegate != nullptr) {
        m_delegate->audioPlayerDurationDidChange(*this);
    }
}

AudioPlayerFactory FakeAudioPlayerFactory::factory() {
    return [this](const std::filesystem::path& file) -> tl::expected<std::unique_ptr<AudioPlayer>, AudioPlayerError> {
        const auto name = file.filename().string();
        m_opened.push_back(name);
        if (unplayable.contains(name)) {
            return tl::unexpected(
                AudioPlayerError{.code = AudioPlayerError::Code::unplayable, .message = "no audio stream in " + name});
        }
        // The script is copied, so later edits to `scripts` reach only players made afterwards.
        const auto script = scripts.contains(name) ? scripts.at(name) : defaultScript;
        auto player = std::make_unique<FakeAudioPlayer>(*this, file, script);
        m_last = player.get();
        return player;
    };
}

FakeAudioPlayer* FakeAudioPlayerFactory::current() const {
    return m_last;
}

} // namespace vorn::test
