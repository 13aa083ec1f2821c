/*
 * Builds a fixed-size WAV header whose sample data begins exactly at DATA_OFFSET, with a filler
 * chunk taking up the room between the format and the data. HeaderWriter puts the fields down one
 * after another, so the order of the calls is the file's layout.
 */
#include "core/player/WavFormat.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

class HeaderWriter {
public:
    explicit HeaderWriter(WavFormat::Header& header) : m_header(header) {}

    // Takes a four-letter literal; its terminating zero, the fifth character, is not written.
    void tag(const char (&text)[5]) {
        std::memcpy(m_header.data() + m_position, text, 4);
        m_position += 4;
    }
    // Little-endian, as RIFF wants: 16 becomes the bytes 10 00 00 00 in hexadecimal.
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            m_header[m_position++] = static_cast<std::uint8_t>(value >> shift);
        }
    }
    void u16(std::uint16_t value) {
        m_header[m_position++] = static_cast<std::uint8_t>(value);
        m_header[m_position++] = static_cast<std::uint8_t>(value >> 8);
    }
    void skip(std::size_t bytes) { m_position += bytes; }
    [[nodiscard]] std::size_t position() const { return m_position; }

private:
    WavFormat::Header& m_header;
    std::size_t m_position = 0;
};

} // namespace

WavFormat::Header WavFormat::header(std::uint64_t dataBytes) {
    constexpr std::uint32_t FMT_BYTES = 16;
    constexpr std::size_t CHUNK_HEADER_BYTES = 8;
    // RIFF header (12) + "fmt " chunk (8 + 16) + filler chunk header (8) + data chunk header (8).
    constexpr std::size_t FILLER_BYTES = DATA_OFFSET - 12 - (CHUNK_HEADER_BYTES + FMT_BYTES) - 2 * CHUNK_HEADER_BYTES;
    static_assert(FILLER_BYTES % 2 == 0, "RIFF chunks have even sizes");

    // Longer data is described as the maximum, which keeps the count within the 32-bit size
    // fields.
    const auto described = static_cast<std::uint32_t>(std::min(dataBytes, MAX_DESCRIBED_DATA_BYTES));
    Header header{};
    HeaderWriter writer(header);
    writer.tag("RIFF");
    // The RIFF size leaves out its own tag and size field, hence the 8.
    writer.u32(static_cast<std::uint32_t>(DATA_OFFSET - 8) + described);
    writer.tag("WAVE");

    writer.tag("fmt ");
    writer.u32(FMT_BYTES);
    writer.u16(1); // integer PCM
    writer.u16(CHANNELS);
    writer.u32(SAMPLE_RATE);
    writer.u32(SAMPLE_RATE * BYTES_PER_FRAME);
    writer.u16(BYTES_PER_FRAME);
    writer.u16(BITS_PER_SAMPLE);

    writer.tag("FLLR");
    writer.u32(static_cast<std::uint32_t>(FILLER_BYTES));
    // The skipped bytes are already zero because `header` is value-initialised.
    writer.skip(FILLER_BYTES);

    writer.tag("data");
    writer.u32(described);
    return header;
}

} // namespace vorn
