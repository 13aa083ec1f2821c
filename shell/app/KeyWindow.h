#pragma once

class QWidget;

namespace vorn::shell {

/// The window on which prompts that do not come from a screen are shown: the active
/// window; else the main window when it is visible; else the first visible top-level
/// window; none when no window is shown. GUI thread.
[[nodiscard]] QWidget* currentKeyWindow();

} // namespace vorn::shell
