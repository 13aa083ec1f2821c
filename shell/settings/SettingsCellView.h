#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace vorn::shell {

/// One row of the settings column: a title on the left and, on the right, a detail text
/// or a control. A row that acts (opens a sheet, a chooser, a card) is chosen by a
/// click, Enter or Space, and reached with Tab. GUI thread.
class SettingsCellView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsCellView(const QString& title, QWidget* parent = nullptr);

    /// Puts `control` at the row's right end (a switch, a picker, a button).
    void addControl(QWidget* control);
    /// Shows `text` at the row's right end (the download folder's name).
    void setDetailText(const QString& text);
    [[nodiscard]] QString detailText() const;
    [[nodiscard]] QString titleText() const;
    /// Whether the row is chosen by click, Enter or Space (and takes keyboard focus).
    void setActivatable(bool activatable);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QHBoxLayout* m_layout = nullptr;
    bool m_activatable = false;
};

} // namespace vorn::shell
