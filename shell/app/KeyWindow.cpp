#include "shell/app/KeyWindow.h"

#include "shell/app/MainTabViewController.h"

#include <QApplication>
#include <QWidget>

namespace vorn::shell {
namespace {

// Menus, tool tips and splash screens are windows too, but nothing is presented on them.
bool canPresent(const QWidget* widget) {
    if (!widget || !widget->isWindow() || !widget->isVisible()) {
        return false;
    }
    const auto type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

QWidget* currentKeyWindow() {
    if (auto* active = QApplication::activeWindow(); canPresent(active)) {
        return active;
    }
    if (auto* main = mainTabController(); canPresent(main)) {
        return main;
    }
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (canPresent(widget)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace vorn::shell
