#include "shell/common/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace vorn::shell {
namespace {

// Lives as a child of the window until the work has run.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget& window, std::chrono::milliseconds longest, std::function<void()> work)
        : QObject(&window), m_work(std::move(work)) {
        window.installEventFilter(this);
        QTimer::singleShot(longest, this, [this] { run(); });
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_scheduled) {
            m_scheduled = true;
            // The painting in progress is flushed to the screen before the work begins.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run() {
        if (!m_work) {
            return;
        }
        auto work = std::exchange(m_work, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> m_work;
    bool m_scheduled = false;
};

} // namespace

void afterFirstPaint(QWidget& window, std::chrono::milliseconds longest, std::function<void()> work) {
    new FirstPaintWatch(window, longest, std::move(work));
}

} // namespace vorn::shell
