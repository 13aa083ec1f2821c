#pragma once

#include <QStackedWidget>
#include <QString>

#include <vector>

namespace vorn::shell {

/// A stack of screens of which only the top one shows, as a tab's or a dialog's
/// navigation: pushing a screen shows it over the one below, Back (Backspace or Alt+Left
/// anywhere inside, unless a text field takes the key) pops it. The root screen is never
/// popped. The stack owns its screens; a popped screen is deleted once control returns to
/// the event loop. The title is the top screen's window title. GUI thread.
class NavigationController : public QStackedWidget {
    Q_OBJECT

public:
    explicit NavigationController(QWidget* root, QWidget* parent = nullptr);

    /// Shows `screen` on top; the stack takes ownership.
    void push(QWidget* screen);
    /// Removes the top screen unless it is the root; false when nothing was popped.
    bool pop();
    /// Removes every screen above the root.
    void popToRoot();

    [[nodiscard]] QWidget* rootScreen() const;
    [[nodiscard]] QWidget* topScreen() const;
    /// Root first.
    [[nodiscard]] std::vector<QWidget*> screens() const;
    [[nodiscard]] bool canGoBack() const { return count() > 1; }
    [[nodiscard]] QString title() const;

    /// The navigation stack that holds `screen` (the nearest one above it), or none.
    [[nodiscard]] static NavigationController* of(const QWidget* screen);

signals:
    /// The top screen changed (a push or a pop), or its title did.
    void topChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchTitle(QWidget* screen);
};

} // namespace vorn::shell
