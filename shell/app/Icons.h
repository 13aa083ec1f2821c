#pragma once

#include <QColor>
#include <QIcon>

#include <string_view>

namespace vorn::shell {

/// The application's icons: line drawings bundled as SVG files under
/// resources/icons/<name>.svg, drawn in a colour chosen when they are painted, sharp at
/// every size. Names are the system-image names the screens use ("trash",
/// "magnifyingglass", "arrow.clockwise", "doc.on.doc", "repeat", "folder", "globe",
/// "arrow.down.circle", "gearshape", "plus", "bolt.horizontal", "arrow.down",
/// "plus.square.on.square") and the application's
/// own ("More", "PauseDownload", "PlayDownload"). GUI thread.
namespace Icons {

/// The icon `name` in the application palette's text colour (its disabled text colour
/// when disabled, its highlighted-text colour when selected); a null icon for an
/// unknown name.
[[nodiscard]] QIcon named(std::string_view name);
/// The icon `name` in `colour` in every mode (dimmed when disabled).
[[nodiscard]] QIcon tinted(std::string_view name, const QColor& colour);
/// `named`, except in its "on" state (a selected tab) where it is drawn in `onColour`.
[[nodiscard]] QIcon selectable(std::string_view name, const QColor& onColour);

} // namespace Icons
} // namespace vorn::shell
