/*
 * Checks the settings picker cell as a user meets it: the label for a stored value, opening and
 * choosing by keyboard, and the mouse wheel over the closed list. Before each test, init builds a
 * fresh Settings store, model() wraps it for the cells, and the recording analytics shows whether
 * a choice was reported. A choice should leave two traces, the stored value and one event, while
 * showing, opening or scrolling should leave none.
 */
#include "shell/settings/PickerTableViewCell.h"

#include "shell/app/Theme.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

using namespace vorn;
using namespace vorn::shell;

namespace {

// Keeps an event as one string, the name, a space and the properties as compact JSON, so that name
// and values are compared together.
class RecordingAnalytics final : public Analytics {
public:
    void track(std::string_view event, const nlohmann::json& properties) override {
        events << QString::fromStdString(std::string(event) + " " + properties.dump());
    }
    void registerSuperProperties(const nlohmann::json&) override {}
    QStringList events;
};

// Counts openings and closings, and on opening asks the cell to go to its stored row, which the
// keyboard test relies on.
class OpenCounter final : public PickerCellDelegate {
public:
    void pickerCellDidOpen(PickerTableViewCell& cell) override {
        ++opened;
        cell.selectStoredRow();
    }
    void pickerCellDidClose(PickerTableViewCell&) override { ++closed; }
    int opened = 0;
    int closed = 0;
};

} // namespace

class PickerCellTest : public QObject {
    Q_OBJECT

    test::TemporaryDirectory folder;
    // Replaced by init before each test, so model() must not be called earlier: it dereferences
    // this pointer.
    std::unique_ptr<Settings> settings;
    RecordingAnalytics analytics;

    SettingsScreenModel model() {
        return SettingsScreenModel({.settings = *settings,
                                    .analytics = analytics,
                                    .updateServerState = {},
                                    .setIdleInhibited = {},
                                    .restartActiveDownloads = {},
                                    .documents = [this] { return folder.path(); }});
    }

private slots:
    void initTestCase() { Theme::apply(*qApp); }
    void init() {
        // The old file goes before the new store is made on the same path; otherwise values from
        // the previous test could be read back.
        std::filesystem::remove(folder.path() / "settings.json");
        settings = std::make_unique<Settings>(folder.path() / "settings.json");
        analytics.events.clear();
    }

    void labelsShowWhatReadersUse() {
        // Both stored values are unfit for their picker, a number with no engine of its own and a
        // string where a number belongs. The labels must still show the fallbacks, Google and 6.
        settings->set(SettingsKey::searchEngine, std::int64_t{9});
        settings->set(SettingsKey::chunkNumber, std::string("twelve"));
        auto screenModel = model();
        PickerTableViewCell engine(SettingsPicker::searchEngine, screenModel, QStringLiteral("Search Engine"));
        PickerTableViewCell parts(SettingsPicker::parts, screenModel, QStringLiteral("Parts"));
        QCOMPARE(engine.comboBox()->currentText(), QStringLiteral("Google"));
        QCOMPARE(parts.comboBox()->currentText(), QStringLiteral("6"));
        QCOMPARE(parts.comboBox()->count(), 12);
        // Nothing was rewritten by showing them.
        QCOMPARE(settings->value(SettingsKey::searchEngine), std::optional<SettingsValue>(std::int64_t{9}));
    }

    void openingSelectsTheStoredRowAndAChoiceByKeysIsStored() {
        settings->set(SettingsKey::chunkNumber, std::int64_t{6});
        auto screenModel = model();
        PickerTableViewCell parts(SettingsPicker::parts, screenModel, QStringLiteral("Parts"));
        OpenCounter delegate;
        parts.setPickerDelegate(&delegate);
        parts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parts));

        // Row 0 stands for one part while the store holds 6, so the check for row 5 after opening
        // passes only if the stored row was selected again.
        parts.comboBox()->setCurrentIndex(0); // scrolled elsewhere, nothing chosen
        QTest::keyClick(&parts, Qt::Key_Space);
        QTRY_VERIFY(parts.comboBox()->view()->isVisible());
        QCOMPARE(delegate.opened, 1);
        QCOMPARE(parts.comboBox()->currentIndex(), 5);
        QVERIFY(analytics.events.isEmpty());

        // Down moves from row 5 to row 6 and Return confirms it. Rows count from 0 and parts from
        // 1, so 7 is stored and sent.
        QTest::keyClick(parts.comboBox()->view(), Qt::Key_Down);
        QTest::keyClick(parts.comboBox()->view(), Qt::Key_Return);
        QTRY_VERIFY(!parts.comboBox()->view()->isVisible());
        QCOMPARE(delegate.closed, 1);
        QCOMPARE(settings->integer(SettingsKey::chunkNumber), 7);
        QCOMPARE(analytics.events, QStringList{QStringLiteral(R"(Part Number Changed {"no":7})")});
    }

    void aWheelOverTheClosedListChangesNothing() {
        auto screenModel = model();
        PickerTableViewCell engine(SettingsPicker::searchEngine, screenModel, QStringLiteral("Search Engine"));
        engine.show();
        QVERIFY(QTest::qWaitForWindowExposed(&engine));
        QWheelEvent wheel(QPointF(5, 5), engine.comboBox()->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so the row and the accepted flag can be checked at
        // once.
        QApplication::sendEvent(engine.comboBox(), &wheel);
        QCOMPARE(engine.comboBox()->currentIndex(), 0);
        QVERIFY(!wheel.isAccepted()); // left to the page around it
        QVERIFY(analytics.events.isEmpty());
    }
};

QTEST_MAIN(PickerCellTest)
#include "PickerCellTest.moc"
