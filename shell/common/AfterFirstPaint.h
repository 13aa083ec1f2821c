#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace vorn::shell {

/// Runs `work` once, on the GUI thread: on the turn of the event loop after `window` was
/// first painted (so the picture reaches the screen before the work starts), or after
/// `longest` when it has not been painted by then (a window that starts hidden). Nothing
/// when `window` goes first.
void afterFirstPaint(QWidget& window, std::chrono::milliseconds longest, std::function<void()> work);

} // namespace vorn::shell
