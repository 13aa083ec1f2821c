#pragma once

#include <QImage>
#include <QString>

namespace vorn::shell {

/// The QR code of `text` as an image: 10 × 10 pixels per module and a light margin of
/// four modules around it (readers need one). A null image for a text that cannot be
/// encoded (not ASCII, empty, too long). Any thread: it touches no widget.
[[nodiscard]] QImage makeQrCodeImage(const QString& text);

} // namespace vorn::shell
