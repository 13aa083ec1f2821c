/*
 * Checks that the screen saver is inhibited only while sharing is on and the window is in view,
 * and released as soon as either ends. A fake service on the session bus logs each call as text
 * and hands out cookies for the inhibitor to give back. The slots depend on their order: the first
 * unregisters the service name, and the second needs it to be absent.
 */
#include "shell/app/ScreenSaverInhibitor.h"

#include "core/foundation/Debug.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace vorn;
using namespace vorn::shell;

/// A stand-in for the desktop's screen-saver service on the test's own session bus.
class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // Calls in order of arrival, each with its arguments, so one list comparison covers count,
    // order and cookies.
    QStringList calls;
    // Incremented before it is returned, so the first cookie is 42 and the second 43.
    quint32 nextCookie = 41;

public slots:
    // The slot names are the D-Bus method names, because ExportAllSlots publishes them as they
    // are.
    quint32 Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        return ++nextCookie;
    }
    void UnInhibit(quint32 cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

/// Runs under dbus-run-session (a private bus; never the user's).
class ScreenSaverInhibitorTest : public QObject {
    Q_OBJECT

private slots:
    void theScreenStaysOnWhileSharingAndInView() {
        auto bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a session bus: run under dbus-run-session");
        FakeScreenSaver service;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));

        ScreenSaverInhibitor inhibitor;
        inhibitor.setSharingOn(true); // not in view yet
        QVERIFY(service.calls.isEmpty());
        inhibitor.setWindowInView(true);
        QTRY_COMPARE(service.calls.size(), 1);
        QVERIFY(service.calls.front().startsWith(QStringLiteral("Inhibit ")));
        QVERIFY(inhibitor.isInhibiting());
        inhibitor.setSharingOn(true); // no second inhibition
        inhibitor.setWindowInView(false);
        QTRY_COMPARE(service.calls, (QStringList{service.calls.front(), QStringLiteral("UnInhibit 42")}));
        inhibitor.setWindowInView(true);
        // No event loop runs between these two calls, yet the release must still carry the second
        // cookie, 43.
        inhibitor.setSharingOn(false);
        QTRY_COMPARE(service.calls.size(), 4);
        QCOMPARE(service.calls.last(), QStringLiteral("UnInhibit 43"));
        bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    }

    void withoutTheServiceOneLineIsLogged() {
        DebugCapture log;
        ScreenSaverInhibitor inhibitor;
        inhibitor.setWindowInView(true);
        inhibitor.setSharingOn(true);
        inhibitor.setSharingOn(false);
        inhibitor.setSharingOn(true);
        // Sharing is switched on twice while in view, but the absent service is logged once.
        QCOMPARE(log.count("No screen saver service"), std::size_t{1});
        QVERIFY(!inhibitor.isInhibiting());
    }
};

QTEST_MAIN(ScreenSaverInhibitorTest)
#include "ScreenSaverInhibitorTest.moc"
