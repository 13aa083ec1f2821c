/*
 * Keeps the screens in the stacked widget's own order, with the root at index 0 and the screen on
 * show at the last index. Push and pop make the last index current before they emit topChanged, so
 * a listener already sees the new top and title. An event filter on each screen in the stack feeds
 * title changes into the same signal.
 */
#include "shell/app/NavigationController.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>

namespace vorn::shell {

NavigationController::NavigationController(QWidget* root, QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigationController"));
    addWidget(root);
    watchTitle(root);
    // Actions rather than key events, so that a text field that uses the keys
    // (Backspace in a search box) keeps them.
    auto* back = new QAction(this);
    back->setObjectName(QStringLiteral("navigationBack"));
    back->setShortcuts({QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::ALT | Qt::Key_Left)});
    // The keys work only while the focus is inside this stack.
    back->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QAction::triggered, this, [this] { pop(); });
    addAction(back);
}

void NavigationController::push(QWidget* screen) {
    addWidget(screen);
    watchTitle(screen);
    setCurrentWidget(screen);
    emit topChanged();
}

bool NavigationController::pop() {
    if (count() <= 1) {
        return false;
    }
    // With root, A and B in the stack, count() is 3: B at index 2 goes, and A at index 1 becomes
    // current.
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    top->removeEventFilter(this);
    // removeWidget leaves the screen a child of this stack, so it is hidden here. Deletion waits
    // because the pop may come from a slot of that very screen.
    top->hide();
    top->deleteLater();
    setCurrentIndex(count() - 1);
    emit topChanged();
    return true;
}

void NavigationController::popToRoot() {
    bool popped = false;
    while (count() > 1) {
        QWidget* top = widget(count() - 1);
        removeWidget(top);
        top->removeEventFilter(this);
        top->hide();
        top->deleteLater();
        popped = true;
    }
    setCurrentIndex(0);
    // One signal however many screens went, and none when the root was already on top.
    if (popped) {
        emit topChanged();
    }
}

QWidget* NavigationController::rootScreen() const {
    return widget(0);
}

QWidget* NavigationController::topScreen() const {
    return count() > 0 ? widget(count() - 1) : nullptr;
}

std::vector<QWidget*> NavigationController::screens() const {
    std::vector<QWidget*> all;
    for (int index = 0; index < count(); ++index) {
        all.push_back(widget(index));
    }
    return all;
}

QString NavigationController::title() const {
    const QWidget* top = topScreen();
    return top ? top->windowTitle() : QString();
}

NavigationController* NavigationController::of(const QWidget* screen) {
    // The search starts at the parent, so a stack passed in yields the stack around it, not
    // itself.
    for (QWidget* parent = screen ? screen->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto* navigation = qobject_cast<NavigationController*>(parent)) {
            return navigation;
        }
    }
    return nullptr;
}

void NavigationController::watchTitle(QWidget* screen) {
    screen->installEventFilter(this);
}

bool NavigationController::eventFilter(QObject* watched, QEvent* event) {
    // A covered screen changes its title without a signal; the title is read again when it is back
    // on top.
    if (event->type() == QEvent::WindowTitleChange && watched == topScreen()) {
        emit topChanged();
    }
    return QStackedWidget::eventFilter(watched, event);
}

} // namespace vorn::shell
