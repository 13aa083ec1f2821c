#pragma once

#include <QColor>
#include <QPalette>

class QApplication;

namespace vorn::shell {

/// The application's look: the Fusion style with a dark palette and an orange accent.
/// GUI thread.
namespace Theme {

/// Installs the look on the whole application.
void apply(QApplication& application);

/// The dark palette every window uses.
[[nodiscard]] QPalette darkPalette();
/// The style's own palette, for the few prompts that keep the system's look.
[[nodiscard]] QPalette systemPalette();

/// The accent: selected tabs, tinted buttons, links.
[[nodiscard]] QColor systemOrange();
/// The second colour of the QR card's header gradient.
[[nodiscard]] QColor systemYellow();
/// The buttons of the review card.
[[nodiscard]] QColor systemBlue();
/// Plain red, as the downloads badge shows it.
[[nodiscard]] QColor badgeRed();
/// The red of destructive actions on a dark background.
[[nodiscard]] QColor destructiveRed();

} // namespace Theme
} // namespace vorn::shell
