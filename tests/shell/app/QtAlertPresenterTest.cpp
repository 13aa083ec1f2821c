/*
 * Presents alerts through QtAlertPresenter and inspects the resulting AlertDialog widgets among
 * the application's top-level widgets. Small builders make the alert values, showWindow supplies
 * the window an alert needs as its parent, and openAlerts finds what is on screen. Handlers record
 * their calls in locals of the slot, so a simulated click or key can be traced to the action it
 * chose. Without a shown window present returns false, which is why nearly every slot opens one
 * first.
 */
#include "shell/app/QtAlertPresenter.h"

#include "shell/app/AlertDialog.h"
#include "shell/app/KeyWindow.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/Theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace vorn;
using vorn::shell::AlertDialog;

namespace {

using Handler = std::function<void(const std::vector<std::string>&)>;

Alert makeAlert(std::string title, std::string message = {}, AlertStyle style = AlertStyle::alert) {
    Alert alert;
    alert.title = std::move(title);
    alert.message = std::move(message);
    alert.style = style;
    return alert;
}

AlertAction action(std::string title, AlertActionStyle style = AlertActionStyle::normal, Handler handler = {}) {
    AlertAction made;
    made.title = std::move(title);
    made.style = style;
    made.handler = std::move(handler);
    return made;
}

AlertTextField field(std::string placeholder, bool secure = false) {
    AlertTextField made;
    made.placeholder = std::move(placeholder);
    made.secure = secure;
    return made;
}

// Counts visible dialogs only, since a closed alert can stay among the top-level widgets until it
// is deleted.
QList<AlertDialog*> openAlerts() {
    QList<AlertDialog*> alerts;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<AlertDialog*>(widget); alert && alert->isVisible()) {
            alerts.append(alert);
        }
    }
    return alerts;
}

// Returns null when the window is never exposed. QVERIFY cannot be used here because it leaves the
// function with a plain return, so callers check the result themselves.
std::unique_ptr<QWidget> showWindow(const QString& name) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(name);
    window->resize(600, 400);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    return window;
}

} // namespace

class QtAlertPresenterTest : public QObject {
    Q_OBJECT

private:
    shell::QtAlertPresenter presenter;

private slots:
    void initTestCase() { shell::Theme::apply(*qApp); }

    void cleanup() {
        // openAlerts returns a list of its own, so deleting the dialogs does not disturb the loop.
        for (auto* alert : openAlerts()) {
            delete alert;
        }
    }

    void withoutAWindowNothingIsShown() {
        QCOMPARE(shell::currentKeyWindow(), nullptr);
        QVERIFY(!presenter.present(makeAlert("Error", "URL is invalid.")));
        QVERIFY(openAlerts().isEmpty());
    }

    void alertShowsItsPartsInOrderAndHandsTheFieldTextsToTheChosenAction() {
        auto window = showWindow("window");
        QVERIFY(window);
        std::vector<std::string> received;
        std::vector<std::string> chosen;
        Alert alert = makeAlert("Authentication required", "example.org asks for a login");
        alert.textFields = {field("User"), field("Password", true)};
        alert.actions = {action("Cancel", AlertActionStyle::cancel, [&](const auto&) { chosen.push_back("Cancel"); }),
                         action("Log In", AlertActionStyle::normal, [&](const auto& texts) {
                             chosen.push_back("Log In");
                             received = texts;
                         })};
        QVERIFY(presenter.present(std::move(alert)));

        const auto alerts = openAlerts();
        QCOMPARE(alerts.size(), 1);
        // The QPointer turns null once the dialog is deleted, which the end of the slot waits for.
        QPointer<AlertDialog> dialog = alerts.front();
        QCOMPARE(dialog->parentWidget(), window.get());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->titleText(), QString("Authentication required"));
        QCOMPARE(dialog->messageText(), QString("example.org asks for a login"));
        QCOMPARE(dialog->palette().color(QPalette::Window), shell::Theme::darkPalette().color(QPalette::Window));
        QCOMPARE(dialog->fields().size(), 2);
        QCOMPARE(dialog->fields()[0]->placeholderText(), QString("User"));
        QCOMPARE(dialog->fields()[0]->echoMode(), QLineEdit::Normal);
        QCOMPARE(dialog->fields()[1]->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog->actionButtons().size(), 2);
        QCOMPARE(dialog->actionButtons()[0]->text(), QString("Cancel"));
        QCOMPARE(dialog->actionButtons()[1]->text(), QString("Log In"));

        QTest::keyClicks(dialog->fields()[0], "ana");
        QTest::keyClicks(dialog->fields()[1], "s3cret");
        QTest::mouseClick(dialog->actionButtons()[1], Qt::LeftButton);

        // The handler has run by the time mouseClick returns, so this needs no wait, unlike the
        // deletion below. One entry also shows that the Cancel handler stayed out of it.
        QCOMPARE(chosen, (std::vector<std::string>{"Log In"}));
        // The texts arrive in the order of the fields: user first, then password.
        QCOMPARE(received, (std::vector<std::string>{"ana", "s3cret"}));
        QTRY_VERIFY(dialog.isNull());
    }

    void escapeChoosesTheCancelActionAndIsIgnoredWithoutOne() {
        auto window = showWindow("window");
        QVERIFY(window);
        int cancelled = 0;
        Alert sheet = makeAlert("", "", AlertStyle::actionSheet);
        sheet.actions = {action("Clear All Completed", AlertActionStyle::destructive),
                         action("Cancel", AlertActionStyle::cancel, [&](const auto&) { ++cancelled; })};
        QVERIFY(presenter.present(std::move(sheet)));
        // Escape picks the action by its cancel style, not by its position: here it is the second
        // of two.
        QTest::keyClick(openAlerts().front(), Qt::Key_Escape);
        QCOMPARE(cancelled, 1);
        QTRY_VERIFY(openAlerts().isEmpty());

        Alert error = makeAlert("Error", "URL is invalid.");
        // The only action has the normal style, so Escape has nothing to choose and the alert
        // stays open.
        error.actions = {action("OK")};
        QVERIFY(presenter.present(std::move(error)));
        QTest::keyClick(openAlerts().front(), Qt::Key_Escape);
        QCOMPARE(openAlerts().size(), 1);
    }

    void actionSheetOpensCentredOverItsWindow() {
        auto window = showWindow("window");
        QVERIFY(window);
        Alert sheet = makeAlert("", "", AlertStyle::actionSheet);
        sheet.actions = {action("Copy URL"), action("Cancel", AlertActionStyle::cancel)};
        QVERIFY(presenter.present(std::move(sheet)));
        auto* shown = openAlerts().front();
        // The position and frame are settled only once the sheet is exposed, so the geometry is
        // read after that.
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QPoint offset = shown->frameGeometry().center() - window->frameGeometry().center();
        // manhattanLength adds both distances: an offset of 2,-2 gives 4 and passes, while 3,2
        // gives 5 and fails.
        QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QString("offset %1,%2").arg(offset.x()).arg(offset.y())));
    }

    void systemAppearanceKeepsTheStylesOwnPalette() {
        auto window = showWindow("window");
        QVERIFY(window);
        Alert clear = makeAlert("Clear");
        clear.appearance = AlertAppearance::system;
        QVERIFY(presenter.present(std::move(clear)));
        QCOMPARE(openAlerts().front()->palette().color(QPalette::Window),
                 shell::Theme::systemPalette().color(QPalette::Window));
        // If both palettes had the same window colour, the comparison above would prove nothing
        // about the appearance setting.
        QVERIFY(shell::Theme::systemPalette().color(QPalette::Window) !=
                shell::Theme::darkPalette().color(QPalette::Window));
    }

    void anAlertShownFromAHandlerOpensOnTheWindowNotOnTheClosingAlert() {
        auto window = showWindow("window");
        QVERIFY(window);
        bool followUpShown = false;
        Alert first = makeAlert("First");
        // The handler presents the second alert while the first is being dismissed. If the first
        // were taken as the parent, the second would be destroyed along with it.
        first.actions = {action("Next", AlertActionStyle::normal,
                                [&](const auto&) { followUpShown = presenter.present(makeAlert("Second")); })};
        QVERIFY(presenter.present(std::move(first)));
        QTest::mouseClick(openAlerts().front()->actionButtons().front(), Qt::LeftButton);
        QVERIFY(followUpShown);
        // The first alert may take a moment to go, so the count is polled until one is left.
        QTRY_COMPARE(openAlerts().size(), 1);
        QCOMPARE(openAlerts().front()->titleText(), QString("Second"));
        QCOMPARE(openAlerts().front()->parentWidget(), window.get());
    }

    void keyWindowIsTheActiveOneElseTheMainWindowElseAnyShownWindow() {
        QCOMPARE(shell::currentKeyWindow(), nullptr);
        auto plain = showWindow("plain");
        QVERIFY(plain);
        // With no main window yet, any shown window will do; which one is not checked.
        QVERIFY(shell::currentKeyWindow() != nullptr);

        shell::MainTabViewController main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        plain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(plain.get()));
        // The active window wins even though the main window is shown as well.
        QCOMPARE(shell::currentKeyWindow(), plain.get());

        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QCOMPARE(shell::currentKeyWindow(), &main);

        main.hide();
        plain->hide();
        // Both windows still exist here, so being hidden is enough to rule a window out.
        QCOMPARE(shell::currentKeyWindow(), nullptr);
    }

    void presentAlertGoesThroughTheInstalledPresenter() {
        // presentAlert uses the globally installed presenter and not the member the other slots
        // use, and it hands on that presenter's result: false before there is a window, true
        // after.
        AlertPresenter::install(std::make_shared<shell::QtAlertPresenter>());
        QVERIFY(!presentAlert(makeAlert("Nowhere")));
        auto window = showWindow("window");
        QVERIFY(window);
        QVERIFY(presentAlert(makeAlert("Somewhere")));
        QCOMPARE(openAlerts().size(), 1);
        // Uninstalls the presenter so that the global does not outlast this slot.
        AlertPresenter::install(nullptr);
    }
};

QTEST_MAIN(QtAlertPresenterTest)
#include "QtAlertPresenterTest.moc"
