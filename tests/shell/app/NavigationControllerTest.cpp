/*
 * Checks a stack of screens twice: once as a bare object, counting topChanged and watching popped
 * screens get deleted, and once inside an active window, where keys do the popping. The title the
 * controller reports is the window title of its top screen, which is how the slots tell where they
 * are.
 */
#include "shell/app/NavigationController.h"

#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using vorn::shell::NavigationController;

class NavigationControllerTest : public QObject {
    Q_OBJECT

private:
    static QWidget* screen(const QString& title) {
        auto* made = new QWidget;
        made->setWindowTitle(title);
        return made;
    }

private slots:
    void pushPopAndPopToRootKeepTheRootAndDeletePoppedScreens() {
        NavigationController navigation(screen("Documents"));
        QSignalSpy changes(&navigation, &NavigationController::topChanged);
        // The root cannot be popped: pop returns false and emits no topChanged.
        QVERIFY(!navigation.pop());
        QCOMPARE(navigation.title(), QString("Documents"));

        QPointer<QWidget> a = screen("a");
        QPointer<QWidget> b = screen("b");
        navigation.push(a);
        navigation.push(b);
        QCOMPARE(navigation.topScreen(), b.data());
        QCOMPARE(navigation.title(), QString("b"));
        QCOMPARE(NavigationController::of(b), &navigation);
        QVERIFY(navigation.canGoBack());

        QVERIFY(navigation.pop());
        QCOMPARE(navigation.title(), QString("a"));
        // Deletion may wait for the event loop, so the QPointer is polled until it turns null.
        QTRY_VERIFY(b.isNull());

        navigation.push(screen("c"));
        navigation.popToRoot();
        QCOMPARE(navigation.screens().size(), std::size_t{1});
        QCOMPARE(navigation.title(), QString("Documents"));
        QTRY_VERIFY(a.isNull());
        // Push a, push b, pop, push c and popToRoot make 5; popToRoot drops both c and a but
        // reports one change.
        QCOMPARE(changes.count(), 5);

        navigation.rootScreen()->setWindowTitle("Renamed");
        // Renaming the screen on top counts as a change too.
        QCOMPARE(changes.count(), 6);
    }

    void backKeysPopUnlessATextFieldTakesThem() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* navigation = new NavigationController(screen("root"));
        layout->addWidget(navigation);
        auto* top = screen("top");
        auto* field = new QLineEdit("abc", top);
        navigation->push(top);
        navigation->push(screen("deeper"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        navigation->topScreen()->setFocus();
        QTest::keyClick(navigation->topScreen(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(navigation->title(), QString("top"));

        field->setFocus();
        field->deselect();
        // With no selection and the cursor at the end, Backspace takes just the c, turning abc
        // into ab, and the stack stays as it is.
        field->end(false);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString("ab"));
        QCOMPARE(navigation->title(), QString("top"));

        top->setFocus();
        QTest::keyClick(top, Qt::Key_Backspace);
        QCOMPARE(navigation->title(), QString("root"));
    }
};

QTEST_MAIN(NavigationControllerTest)
#include "NavigationControllerTest.moc"
