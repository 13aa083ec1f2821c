#include "shell/app/WindowLifecycle.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace vorn::shell;

/// Only whether the window is in view (neither hidden nor minimised) is an activation
/// or a resignation; focus going elsewhere and maximising are not.
class WindowLifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void visibilityChangesAloneActivateAndResign() {
        QStringList steps;
        QWidget window;
        window.resize(300, 200);
        window.winId();
        WindowLifecycle lifecycle(
            window.windowHandle(), [&] { steps << QStringLiteral("active"); },
            [&] { steps << QStringLiteral("resign"); });
        QVERIFY(steps.isEmpty()); // not shown yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(steps, QStringList{QStringLiteral("active")});

        QWidget other;
        other.show();
        other.activateWindow(); // focus elsewhere
        window.showMaximized();
        QApplication::processEvents();
        QCOMPARE(steps.size(), 1);

        window.showMinimized();
        QTRY_COMPARE(steps.size(), 2);
        window.showNormal();
        QTRY_COMPARE(steps.size(), 3);
        window.hide();
        QTRY_COMPARE(steps.size(), 4);
        QCOMPARE(steps, (QStringList{QStringLiteral("active"), QStringLiteral("resign"), QStringLiteral("active"),
                                     QStringLiteral("resign")}));
        QVERIFY(!lifecycle.isInView());

        // After stop (the quit hides the window itself) nothing more is reported.
        window.show();
        QTRY_COMPARE(steps.size(), 5);
        lifecycle.stop();
        window.hide();
        QApplication::processEvents();
        QCOMPARE(steps.size(), 5);
    }
};

QTEST_MAIN(WindowLifecycleTest)
#include "WindowLifecycleTest.moc"
