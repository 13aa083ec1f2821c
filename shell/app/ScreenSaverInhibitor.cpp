/*
 * Folds two conditions, sharing and window in view, into one wanted state and brings the screen
 * saver service in line with it. The setters and the destructor all go through apply, and the
 * cookie itself records whether an inhibition is held.
 */
#include "shell/app/ScreenSaverInhibitor.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Localized.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

namespace vorn::shell {
namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.ScreenSaver");
const QString PATH = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    // With sharing off nothing is wanted, whatever the window's state, so apply gives back a
    // cookie still held.
    m_sharingOn = false;
    apply();
}

void ScreenSaverInhibitor::setSharingOn(bool on) {
    m_sharingOn = on;
    apply();
}

void ScreenSaverInhibitor::setWindowInView(bool inView) {
    m_inView = inView;
    apply();
}

void ScreenSaverInhibitor::apply() {
    const bool wanted = m_sharingOn && m_inView;
    // Already as wanted: sharing turned on in a minimised window wants nothing and holds no
    // cookie, so the bus is left alone.
    if (wanted == m_cookie.has_value()) {
        return;
    }
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(SERVICE)) {
        if (!m_reportedUnavailable) {
            m_reportedUnavailable = true;
            Debug::log("No screen saver service on the session bus; the screen may blank while sharing files");
        }
        // With the service gone a cookie has nobody to be returned to. Dropping it lets a later
        // setter call ask afresh.
        m_cookie.reset();
        return;
    }
    QDBusInterface screenSaver(SERVICE, PATH, SERVICE, bus);
    if (wanted) {
        const QDBusReply<quint32> reply =
            screenSaver.call(QStringLiteral("Inhibit"), QCoreApplication::applicationName(),
                             QString::fromStdString(Localized::sharingKeepsScreenOn()));
        if (reply.isValid()) {
            m_cookie = reply.value();
        } else {
            // The cookie stays empty, so the next setter call that still wants the inhibition
            // tries again.
            Debug::log("The screen saver refused to stay away: " + reply.error().message().toStdString());
        }
        return;
    }
    screenSaver.call(QStringLiteral("UnInhibit"), *m_cookie);
    m_cookie.reset();
}

} // namespace vorn::shell
