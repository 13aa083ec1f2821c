#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace vorn::shell {

/// Turns the main window's visibility into the application's activation and
/// resignation: the window is in view when it is neither hidden nor minimised, and only
/// changes of that reach the callbacks; its first showing is the first activation.
/// Focus moving to another window (Alt+Tab) is no change. GUI thread.
class WindowLifecycle final : public QObject {
    Q_OBJECT

public:
    WindowLifecycle(QWindow* window, std::function<void()> becameActive, std::function<void()> willResignActive,
                    QObject* parent = nullptr);

    /// From now on nothing is reported: the quit hides the window and does its own
    /// saving, so that hiding starts no second one.
    void stop() { m_stopped = true; }
    [[nodiscard]] bool isInView() const { return m_inView; }

signals:
    /// Every change of whether the window is in view (after the callbacks).
    void inViewChanged(bool inView);

private:
    void follow(QWindow::Visibility visibility);

    QPointer<QWindow> m_window;
    std::function<void()> m_becameActive;
    std::function<void()> m_willResignActive;
    bool m_inView = false;
    bool m_stopped = false;
};

} // namespace vorn::shell
