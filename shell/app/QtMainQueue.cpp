/*
 * Hands work from whichever thread calls to the GUI thread by posting it to the application
 * object.
 */
#include "shell/app/QtMainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace vorn::shell {

void QtMainQueue::async(std::function<void()> work) {
    auto* application = QCoreApplication::instance();
    if (!application) {
        return; // the event loop is gone: the process is leaving
    }
    // Queued even when the caller is on the GUI thread, so the work never runs inside async
    // itself.
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

bool QtMainQueue::isCurrent() const {
    auto* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

const std::string& QtMainQueue::label() const {
    return m_label;
}

} // namespace vorn::shell
