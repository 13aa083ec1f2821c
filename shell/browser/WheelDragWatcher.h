#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace vorn::shell {

/// Tells when the user drags the shown page. A desktop has no finger on the page: a
/// burst of wheel events (or a touch drag) is the drag, ending `DRAG_END_MS` after its
/// last event or scroll, without deceleration; wheel events in the momentum phase are the
/// deceleration. Clicks and keys never drag; a click is reported as such. It watches the web view's focus proxy, which
/// receives the input, and follows it when the engine replaces it. GUI thread.
class WheelDragWatcher final : public QObject {
    Q_OBJECT

public:
    static constexpr int DRAG_END_MS = 150;

    explicit WheelDragWatcher(QObject* parent = nullptr);

    /// Watches `view` (a web view) from now on; none stops watching.
    void watch(QWidget* view);
    /// The page scrolled: a drag in progress goes on.
    void prolong();
    [[nodiscard]] bool isDragging() const { return m_dragging; }

signals:
    void dragBegan();
    void dragEnded();
    void decelerationBegan();
    /// A click on the page (the tap of a phone); it never drags.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followFocusProxy();
    void moved();
    void endDrag();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_proxy;
    QTimer m_end;
    bool m_dragging = false;
    bool m_decelerating = false;
};

} // namespace vorn::shell
