/*
 * Opens an alert card with two buttons over a visible window and counts which handlers run. Each
 * test closes the card in its own way, waits until the card has deleted itself and then compares
 * the counters. The counters show both that the expected handler ran once and that the others
 * stayed silent.
 */
#include "shell/app/AlertCard.h"

#include "shell/app/DecorativeViews.h"
#include "shell/app/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace vorn::shell;

/// The card closes by its buttons, Escape or a click beside it, and runs exactly one of
/// the action's handler and its dismiss handler.
class AlertCardTest : public QObject {
    Q_OBJECT

    struct Counts {
        int rate = 0;
        int later = 0;
        int dismissed = 0;
    };

    // The handlers refer to the caller's counters, which must therefore outlive the card. The
    // QPointer becomes null when the card is deleted, and the tests take that as the sign that it
    // has closed.
    QPointer<AlertCard> open(QWidget& window, Counts& counts) {
        auto* card =
            new AlertCard(new QLabel(QStringLiteral("Enjoying it?")),
                          {{.title = QStringLiteral("Rate"), .handler = [&] { ++counts.rate; }, .color = {}},
                           {.title = QStringLiteral("Not now"), .handler = [&] { ++counts.later; }, .color = {}}},
                          313, &window);
        card->setDismissHandler([&] { ++counts.dismissed; });
        card->open();
        return card;
    }

private slots:
    void initTestCase() { Theme::apply(*qApp); }

    void aButtonRunsItsHandlerAndNoDismissal() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        Counts counts;
        auto card = open(window, counts);
        QCOMPARE(card->card()->width(), 313);
        QCOMPARE(card->geometry(), window.geometry()); // the backdrop covers the window
        QTest::mouseClick(card->actionButtons().at(0), Qt::LeftButton);
        // Polls while events run, because the card need not be gone the moment the click returns.
        QTRY_VERIFY(card.isNull());
        QCOMPARE(counts.rate, 1);
        QCOMPARE(counts.dismissed, 0);
    }

    void escapeAndAClickBesideTheCardDismissOnce() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        for (const bool byEscape : {true, false}) {
            // Fresh counters for each round, so a dismissal by Escape cannot be counted again for
            // the click.
            Counts counts;
            auto card = open(window, counts);
            QVERIFY(QTest::qWaitForWindowExposed(card));
            if (byEscape) {
                QTest::keyClick(card, Qt::Key_Escape);
            } else {
                // Five pixels in from the corner lies on the backdrop, well away from the card.
                QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(5, 5));
            }
            QTRY_VERIFY(card.isNull());
            QCOMPARE(counts.dismissed, 1);
            QCOMPARE(counts.rate + counts.later, 0);
        }
    }

    void aClickOnTheCardItselfKeepsItOpen() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        Counts counts;
        auto card = open(window, counts);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->card()->geometry().center());
        // Gives a mistaken close time to take effect; checking at once could pass too early.
        QTest::qWait(50);
        QVERIFY(!card.isNull());
        QVERIFY(card->isVisible());
        // Index 1 is the second action, "Not now", so the later counter goes up.
        card->choose(1);
        QTRY_VERIFY(card.isNull());
        QCOMPARE(counts.later, 1);
    }
};

QTEST_MAIN(AlertCardTest)
#include "AlertCardTest.moc"
