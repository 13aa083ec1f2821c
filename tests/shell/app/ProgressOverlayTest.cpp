/*
 * Two overlapping holds share one busy dialog on the active window, and it must survive the user's
 * attempts to close it and the end of the first hold. It goes away when the second hold ends too.
 */
#include "shell/app/QtProgressOverlay.h"

#include "core/services/ProgressOverlay.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using namespace vorn;

class ProgressOverlayTest : public QObject {
    Q_OBJECT

private slots:
    void aBusyWindowModalDialogWithoutCancelThatOnlyTheLastOperationEnds() {
        QWidget window;
        window.resize(500, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        auto overlay = std::make_shared<shell::QtProgressOverlay>();
        ProgressOverlay::install(overlay);
        {
            // The optional lets this hold end before its scope does, while batch is still open.
            std::optional<ProgressOverlayHold> extraction(std::in_place);
            ProgressOverlayHold batch("1/3");
            QPointer<QProgressDialog> dialog = overlay->dialog();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->parentWidget(), &window);
            QCOMPARE(dialog->windowModality(), Qt::WindowModal);
            // With a maximum of 0 QProgressDialog shows a busy indicator instead of a percentage.
            QCOMPARE(dialog->maximum(), 0);
            QCOMPARE(dialog->findChild<QPushButton*>(), nullptr);
            batch.setStatus("2/3");
            QCOMPARE(dialog->labelText(), QString("2/3"));

            // Escape cancels an ordinary QProgressDialog, so both the key and close() are tried.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(!dialog->close());
            QVERIFY(dialog->isVisible());

            extraction.reset();
            QCOMPARE(overlay->dialog(), dialog.data());
            QVERIFY(dialog->isVisible());
            batch.end();
            QTRY_VERIFY(dialog.isNull());
        }
        // Drops the global reference to this slot's overlay.
        ProgressOverlay::install(nullptr);
    }
};

QTEST_MAIN(ProgressOverlayTest)
#include "ProgressOverlayTest.moc"
