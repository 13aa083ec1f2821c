#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

/// The one sample format of the audio conversions: 44,100 Hz, two interleaved channels
/// (left, right) of signed 16-bit little-endian samples, and the layout of the WAV files
/// that hold it: a RIFF WAVE header padded with a filler chunk so that the samples begin
/// at byte `DATA_OFFSET`. Plain values and functions; any thread.
struct WavFormat {
    static constexpr int SAMPLE_RATE = 44'100;
    static constexpr int CHANNELS = 2;
    static constexpr int BITS_PER_SAMPLE = 16;
    static constexpr std::size_t BYTES_PER_FRAME = 4;
    /// Frames per block when streaming samples: 8,192 frames, 32,768 bytes.
    static constexpr std::size_t FRAMES_PER_BLOCK = 8'192;
    static constexpr std::size_t DATA_OFFSET = 4'096;

    /// The largest sample data the 32-bit size fields can describe: whole frames, and
    /// small enough that the RIFF size (the file size less 8) still fits.
    static constexpr std::uint64_t MAX_DESCRIBED_DATA_BYTES =
        (UINT32_MAX - (DATA_OFFSET - 8)) / BYTES_PER_FRAME * BYTES_PER_FRAME;

    using Header = std::array<std::uint8_t, DATA_OFFSET>;

    /// The first `DATA_OFFSET` bytes of a WAV file holding `dataBytes` bytes of samples:
    /// "RIFF"/"WAVE", the "fmt " chunk, a "FLLR" chunk of zeros and the "data" chunk's
    /// header. Longer data than `MAX_DESCRIBED_DATA_BYTES` is described as that much:
    /// the samples past it stay in the file (readers that go to the end of the file,
    /// as the MP3 encoding does, still get them), readers that trust the sizes stop there.
    [[nodiscard]] static Header header(std::uint64_t dataBytes);
};

} // namespace vorn
