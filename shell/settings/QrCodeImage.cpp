/*
 * Encodes the text, then paints the dark modules as black squares on a white image.
 */
#include "shell/settings/QrCodeImage.h"

#include "core/app/QrCode.h"

#include <QPainter>

namespace vorn::shell {
namespace {

constexpr int MODULE_PIXELS = 10;
constexpr int MARGIN_MODULES = 4;

} // namespace

QImage makeQrCodeImage(const QString& text) {
    // Kept in a named variable because the string_view below only borrows its bytes.
    const QByteArray bytes = text.toUtf8();
    const auto code = QrCode::make(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!code) {
        return {};
    }
    // A code 21 modules wide gives (21 + 8) * 10 = 290 pixels a side.
    const int side = (code->width() + 2 * MARGIN_MODULES) * MODULE_PIXELS;
    QImage image(side, side, QImage::Format_Grayscale8);
    // A new QImage has uninitialised pixels. The fill also supplies the margin and the light
    // modules, which the loop skips.
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < code->width(); ++row) {
        for (int column = 0; column < code->width(); ++column) {
            if (code->isDark(row, column)) {
                painter.fillRect((column + MARGIN_MODULES) * MODULE_PIXELS, (row + MARGIN_MODULES) * MODULE_PIXELS,
                                 MODULE_PIXELS, MODULE_PIXELS, Qt::black);
            }
        }
    }
    return image;
}

} // namespace vorn::shell
