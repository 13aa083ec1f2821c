#pragma once

#include "core/browser/AddressBarModel.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace vorn::shell {

/// The browser's address bar: a field (its text centred while idle, leading while
/// editing) with a reload action inside it, a Cancel button beside it and a thin loading
/// bar below. It reports the user's gestures as signals and shows what the screen's
/// `AddressBarModel` says; the keyboard focus stays in the field while the suggestion
/// list is used (Up, Down and Enter are reported). GUI thread.
class AddressBar final : public QWidget {
    Q_OBJECT

public:
    explicit AddressBar(QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] QToolButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QAction* reloadAction() const { return m_reload; }
    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }

    /// Shows the model's text, alignment, cancel button and reload action.
    void apply(const AddressBarModel& model);
    /// The loading progress of the shown tab, 0…1: hidden at exactly 1.
    void setProgress(double progress);
    /// Selects the whole text a moment after the focus came in (a click would undo it).
    void selectAllSoon();

signals:
    void editingBegan();
    void editingEnded();
    void textEdited(const QString& text);
    void committed();
    void cancelled();
    void reloadRequested();
    /// Up (−1) or Down (+1) while editing: the suggestion list moves its highlight.
    void highlightMoved(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QAction* m_reload;
    QToolButton* m_cancel;
    QProgressBar* m_progress;
};

} // namespace vorn::shell
