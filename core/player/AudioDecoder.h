#pragma once

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vorn {

/// Decodes the first audio stream of a media file (any container and codec the FFmpeg
/// libraries read, video files included) into the conversions' sample format
/// (`WavFormat`: 44,100 Hz, stereo, interleaved signed 16-bit little-endian), resampling
/// and mixing as needed (a mono stream goes to both sides at its full level). Owned by one thread at a time; the
/// decoding runs on the caller's thread.
class AudioDecoder {
public:
    /// Receives the next interleaved samples (whole frames); false stops the decoding.
    using Sink = std::function<bool(const std::uint8_t* samples, std::size_t bytes)>;

    /// Opens `source` and its first audio stream's decoder. The error says what failed:
    /// the file cannot be read, holds no audio stream, or no decoder exists for it.
    [[nodiscard]] static tl::expected<AudioDecoder, std::string> open(const std::filesystem::path& source);

    AudioDecoder(AudioDecoder&&) noexcept;
    AudioDecoder& operator=(AudioDecoder&&) noexcept;
    ~AudioDecoder();

    /// Decodes the whole stream into `sink`, including what the decoder and the resampler
    /// hold back at the end. Fails on a read or decoding error, on a packet the demuxer
    /// found damaged or cut short, and when `sink` returns false. Call once.
    [[nodiscard]] tl::expected<void, std::string> decode(const Sink& sink);

private:
    struct State;
    explicit AudioDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace vorn
