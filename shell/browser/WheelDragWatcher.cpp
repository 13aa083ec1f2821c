/*
 * Turns wheel and touch events on a web view into drag, deceleration and click signals. An event
 * filter on the view and its focus proxy feeds moved(), which begins a drag and restarts a
 * single-shot timer; the timer, a momentum event or a change of view ends it through endDrag().
 */
#include "shell/browser/WheelDragWatcher.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace vorn::shell {

WheelDragWatcher::WheelDragWatcher(QObject* parent) : QObject(parent) {
    m_end.setSingleShot(true);
    m_end.setInterval(DRAG_END_MS);
    connect(&m_end, &QTimer::timeout, this, &WheelDragWatcher::endDrag);
}

void WheelDragWatcher::watch(QWidget* view) {
    if (m_view) {
        m_view->removeEventFilter(this);
    }
    if (m_proxy) {
        m_proxy->removeEventFilter(this);
    }
    // Cleared so that watching the same view again reinstalls the filter; followFocusProxy()
    // returns early when the proxy is unchanged.
    m_proxy = nullptr;
    m_view = view;
    // Listeners that got dragBegan() for the old view get their dragEnded() before the new view's
    // filter is installed.
    if (m_dragging) {
        m_end.stop();
        endDrag();
    }
    if (m_view) {
        m_view->installEventFilter(this);
        followFocusProxy();
    }
}

void WheelDragWatcher::followFocusProxy() {
    QWidget* proxy = m_view ? m_view->focusProxy() : nullptr;
    if (proxy == m_proxy) {
        return;
    }
    if (m_proxy) {
        m_proxy->removeEventFilter(this);
    }
    m_proxy = proxy;
    if (m_proxy) {
        m_proxy->installEventFilter(this);
    }
}

void WheelDragWatcher::prolong() {
    // Only extends a drag; a scroll made by code starts none.
    if (m_dragging) {
        m_end.start();
    }
}

void WheelDragWatcher::moved() {
    m_decelerating = false;
    if (!m_dragging) {
        m_dragging = true;
        emit dragBegan();
    }
    // Each event restarts the wait: events at 0, 100 and 200 ms end the drag at 350 ms.
    m_end.start();
}

void WheelDragWatcher::endDrag() {
    if (m_dragging) {
        m_dragging = false;
        emit dragEnded();
    }
}

bool WheelDragWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        // The engine makes (and may replace) the widget that takes the input.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved ||
            event->type() == QEvent::Show) {
            followFocusProxy();
        }
    }
    if (watched == m_proxy || watched == m_view) {
        switch (event->type()) {
        case QEvent::Wheel:
            if (static_cast<QWheelEvent*>(event)->phase() == Qt::ScrollMomentum) {
                m_end.stop();
                endDrag();
                // Momentum events come in a run; only the first is announced until moved() clears
                // the flag.
                if (!m_decelerating) {
                    m_decelerating = true;
                    emit decelerationBegan();
                }
            } else {
                moved();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == m_proxy && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                emit clicked();
            }
            break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            moved();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vorn::shell
