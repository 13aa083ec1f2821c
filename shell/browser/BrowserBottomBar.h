#pragma once

#include <QWidget>

class QPropertyAnimation;
class QToolButton;

namespace vorn::shell {

/// The browser's bottom bar: back, forward, share, the tabs button with the tab count,
/// and history and bookmarks. It slides down out of the window by its `offset` (0 shown
/// … −44 hidden), the space it leaves going to the page above. GUI thread.
class BrowserBottomBar final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset WRITE setOffset)

public:
    static constexpr int HEIGHT = 44;

    explicit BrowserBottomBar(QWidget* parent = nullptr);

    [[nodiscard]] QToolButton* backButton() const { return m_back; }
    [[nodiscard]] QToolButton* forwardButton() const { return m_forward; }
    [[nodiscard]] QToolButton* shareButton() const { return m_share; }
    [[nodiscard]] QToolButton* tabsButton() const { return m_tabs; }
    [[nodiscard]] QToolButton* bookmarksButton() const { return m_bookmarks; }
    /// The bar's content, which the suggestion list hides and shows.
    [[nodiscard]] QWidget* barView() const { return m_bar; }

    [[nodiscard]] double offset() const { return m_offset; }
    void setOffset(double offset);
    /// Moves to `offset` at once, or animated over `duration` ms.
    void moveTo(double offset, int durationMs);
    /// The tabs button's title: a space and `count`.
    void setTabCount(const QString& count);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_bar;
    QToolButton* m_back;
    QToolButton* m_forward;
    QToolButton* m_share;
    QToolButton* m_tabs;
    QToolButton* m_bookmarks;
    QPropertyAnimation* m_animation;
    double m_offset = 0;
};

} // namespace vorn::shell
