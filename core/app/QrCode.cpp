#include "core/app/QrCode.h"

#include <qrencode.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vorn {

namespace {

struct QrcodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

std::optional<QrCode> QrCode::make(std::string_view text) {
    if (text.empty() ||
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) {
        return std::nullopt;
    }
    // The encoder reads a NUL-terminated string, so a text with a NUL inside cannot be
    // encoded whole; refuse it rather than encode a prefix.
    if (text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string terminated(text);
    // Version 0 picks the smallest version that fits; the last argument keeps lower case
    // (0 would upper-case the text before encoding).
    std::unique_ptr<QRcode, QrcodeFree> code(QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
    if (!code || code->width <= 0) {
        return std::nullopt;
    }
    const int width = code->width;
    std::vector<bool> modules(static_cast<std::size_t>(width) * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < modules.size(); ++i) {
        // Bit 0 of each byte is the module's colour; the other bits describe its role.
        modules[i] = (code->data[i] & 1) != 0;
    }
    return QrCode(width, std::move(modules));
}

} // namespace vorn
