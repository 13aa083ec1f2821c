#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// The modules of one QR code: a square of `width` × `width` cells, row by row, true for
/// a dark module. It carries no quiet zone; whoever draws it adds the light margin that
/// readers need. A plain value, any thread.
class QrCode {
public:
    /// Encodes `text` as 8-bit data with error correction level M, keeping its case.
    /// None for a text with a byte above 0x7F (only ASCII is encoded) or when the encoder
    /// fails (an empty text, or one too long for any QR version).
    [[nodiscard]] static std::optional<QrCode> make(std::string_view text);

    [[nodiscard]] int width() const { return m_width; }
    /// Whether the module in `row` and `column` (both 0 … width − 1) is dark.
    [[nodiscard]] bool isDark(int row, int column) const {
        return m_modules[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) +
                         static_cast<std::size_t>(column)];
    }

private:
    QrCode(int width, std::vector<bool> modules) : m_width(width), m_modules(std::move(modules)) {}

    int m_width = 0;
    std::vector<bool> m_modules;
};

} // namespace vorn
