/*
 * Reduces the window's many visibility states to one flag and reports only its flips.
 */
#include "shell/app/WindowLifecycle.h"

namespace vorn::shell {

WindowLifecycle::WindowLifecycle(QWindow* window, std::function<void()> becameActive,
                                 std::function<void()> willResignActive, QObject* parent)
    : QObject(parent), m_window(window), m_becameActive(std::move(becameActive)),
      m_willResignActive(std::move(willResignActive)) {
    connect(window, &QWindow::visibilityChanged, this, &WindowLifecycle::follow);
    // A window already on show is reported here, inside the constructor, so the callback runs
    // before anyone can connect to inViewChanged.
    follow(window->visibility());
}

void WindowLifecycle::follow(QWindow::Visibility visibility) {
    const bool inView = visibility != QWindow::Hidden && visibility != QWindow::Minimized;
    // Going from maximised to full screen keeps the flag true and ends here.
    if (m_stopped || inView == m_inView) {
        return;
    }
    // Stored before the callback, so isInView already gives the new value inside it.
    m_inView = inView;
    const auto& step = inView ? m_becameActive : m_willResignActive;
    if (step) {
        step();
    }
    emit inViewChanged(inView);
}

} // namespace vorn::shell
