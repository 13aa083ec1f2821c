#pragma once

// What the screenshot programs share: waiting on Qt's loop, and the process set up as
// the application sets itself up, every host mapped to 127.0.0.1.

#include "core/foundation/Queue.h"
#include "core/services/Alert.h"
#include "shell/app/QtAlertPresenter.h"
#include "shell/app/QtMainQueue.h"
#include "shell/app/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <unistd.h>

#include <functional>
#include <memory>

namespace vorn::screenshot {

/// Runs Qt's loop until `done` or `seconds` have passed; false on the timeout.
inline bool waitFor(const std::function<bool()>& done, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

/// Before the application exists: the web engine resolves every host to 127.0.0.1 and
/// plays no sound; its sandbox is off only for root (it refuses to start otherwise).
inline void prepareWebEngineProcess() {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\" --disable-audio-output");
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

/// Once the application exists: its name, the main queue on Qt's loop, the look and the
/// alert presenter.
inline void setUpApplication(QApplication& application) {
    QApplication::setApplicationDisplayName(QStringLiteral("Vorn"));
    Queue::installMain(std::make_shared<shell::QtMainQueue>());
    shell::Theme::apply(application);
    AlertPresenter::install(std::make_shared<shell::QtAlertPresenter>());
}

} // namespace vorn::screenshot
