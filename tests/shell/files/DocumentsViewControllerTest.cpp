/*
 * Runs the files tab in a main window over a real documents folder and checks listing, search,
 * ordering, selection, deleting, renaming, moving and sharing. The setup before a test empties the
 * folder, resets the saved order and installs a recording analytics object, all before the window
 * is built, since a new screen reads that state. Tests then change files on disk, and mostly call
 * reload() on the model instead of waiting for the folder to be noticed. Results are read from the
 * list model, the table's selection, the open dialogs and the disk itself. What happens within a
 * call is compared at once; what arrives later is polled.
 */
#include "shell/files/DocumentsViewController.h"

#include "core/files/DocumentsScreenModel.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/NavigationController.h"
#include "shell/app/QtMainQueue.h"
#include "shell/downloads/DownloadsViewController.h"
#include "shell/files/FileListModel.h"
#include "shell/files/FilesTab.h"
#include "shell/files/FolderChooser.h"

#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace vorn;
using shell::DocumentsViewController;
using shell::NavigationController;
namespace fs = std::filesystem;

namespace {

// Keeps tracked events as plain strings in the order they came, so a test can compare whole lists.
// Super properties are dropped and do not show up among the events.
class RecordingAnalytics : public Analytics {
public:
    void track(std::string_view event, const nlohmann::json& properties) override {
        // An event with properties becomes its name, a space and compact JSON, as in Sorting
        // Changed {"to":"bySize"}; one without is the bare name, as in File Shared.
        events.push_back(std::string(event) + (properties.empty() ? "" : " " + properties.dump()));
    }
    void registerSuperProperties(const nlohmann::json&) override {}
    std::vector<std::string> events;
};

// Reads the display text from the model in row order, so the result reflects the current search
// and sorting, not the folder's whole content.
QStringList shownNames(const DocumentsViewController& screen) {
    QStringList names;
    for (int row = 0; row < screen.listModel()->rowCount(); ++row) {
        names << screen.listModel()->index(row).data().toString();
    }
    return names;
}

// selectedRows() gives the first-column index of rows selected across all columns. Its order need
// not be the row order, so a test with several selected rows should not rely on the sequence.
QStringList selectedNames(const DocumentsViewController& screen) {
    QStringList names;
    for (const auto& index : screen.tableView()->selectionModel()->selectedRows()) {
        names << index.data().toString();
    }
    return names;
}

QList<shell::AlertDialog*> openDialogs() {
    QList<shell::AlertDialog*> dialogs;
    for (auto* widget : QApplication::topLevelWidgets()) {
        // A closed dialog can still exist as a widget for a while; the visibility check keeps it
        // out of the count.
        if (auto* dialog = qobject_cast<shell::AlertDialog*>(widget); dialog && dialog->isVisible()) {
            dialogs << dialog;
        }
    }
    return dialogs;
}

// The text must match exactly, and null comes back when nothing does. The tests use the result
// without a check, so a renamed menu entry stops them with a crash, not a failed comparison.
QAction* actionTitled(QMenu* menu, const QString& title) {
    for (auto* action : menu->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class DocumentsViewControllerTest : public QObject {
    Q_OBJECT

private:
    test::TemporaryDirectory home;
    // Read again from Paths in init, after the home directory has been moved.
    fs::path documents;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::unique_ptr<shell::MainTabViewController> window;
    // Belongs to the current window and is not deleted here; init sets it again after building a
    // new one.
    NavigationController* navigation = nullptr;

    // root() is the screen at the bottom of the navigation stack and top() the one in front; they
    // are the same until a folder is opened. Both look it up on every call, and give null if the
    // screen is of another class.
    DocumentsViewController* root() const { return qobject_cast<DocumentsViewController*>(navigation->rootScreen()); }
    DocumentsViewController* top() const { return qobject_cast<DocumentsViewController*>(navigation->topScreen()); }

private slots:
    void initTestCase() {
        test::pointHomeAt(home.path());
        // Comes after the move of the home directory, so the shared settings are read with the new
        // home in place.
        Settings::reloadShared();
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
    }

    void init() {
        documents = Paths::documents();
        // The home directory is shared by the whole run, so files of the previous test are wiped
        // before the new screen lists the folder.
        fs::remove_all(documents);
        fs::create_directories(documents);
        // Tests change the order and it is saved, so it is set back to by name, ascending. This
        // must come before the window is built, because a new screen takes its order from the
        // settings.
        Settings::shared().set(SettingsKey::fileOrdering, std::int64_t{0});
        Settings::shared().set(SettingsKey::fileSorting, true);
        analytics = std::make_shared<RecordingAnalytics>();
        Analytics::install(analytics);
        window = std::make_unique<shell::MainTabViewController>();
        navigation = shell::installFilesTab(*window);
        window->setSelectedIndex(shell::MainTabViewController::filesTab);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup() {
        for (auto* dialog : openDialogs()) {
            dialog->close();
        }
        window.reset();
        // The recorder is taken out only after the window is gone, so events sent while it closes
        // still have somewhere to go.
        Analytics::install(nullptr);
    }

    void hiddenItemsAreListedAndTheEmptyLabelFollowsTheSearch() {
        test::writeFile(documents / ".hidden", "x");
        test::writeFile(documents / "report.pdf", "x");
        fs::create_directory(documents / "Folder");
        root()->model().reload();
        // The folder comes before the files, and the dot file is listed like any other.
        QCOMPARE(shownNames(*root()), (QStringList{"Folder", ".hidden", "report.pdf"}));
        // isHidden() reports the label's own flag and does not depend on whether its parents are
        // on screen.
        QVERIFY(root()->emptyLabel()->isHidden());
        QCOMPARE(root()->tableView()->rowHeight(0), 60);

        // Typed in capitals but matching "report.pdf", so the search ignores case.
        QTest::keyClicks(root()->searchField(), "PDF");
        QCOMPARE(shownNames(*root()), (QStringList{"report.pdf"}));
        root()->searchField()->setText("nothing");
        QVERIFY(!root()->emptyLabel()->isHidden());
        QCOMPARE(root()->emptyLabel()->text(), QString("No files"));
        root()->searchField()->clear();
        QCOMPARE(shownNames(*root()).size(), 3);
    }

    // Choosing a new order starts ascending, and choosing the same one again flips it: 1 byte
    // before 5 bytes, then the reverse. Both choices are tracked with the same event, which does
    // not tell the direction.
    void orderBySizeTwiceFlipsAndIsSaved() {
        test::writeFile(documents / "small.txt", "1");
        test::writeFile(documents / "large.txt", "12345");
        root()->model().reload();
        QMenu* sortMenu = root()->toolbarSortButton()->menu();
        actionTitled(sortMenu, "Order by size")->trigger();
        QCOMPARE(shownNames(*root()), (QStringList{"small.txt", "large.txt"}));
        actionTitled(sortMenu, "Order by size")->trigger();
        QCOMPARE(shownNames(*root()), (QStringList{"large.txt", "small.txt"}));
        // A plain checkable action toggles on each trigger and would be unchecked after two; the
        // current order has to keep its mark.
        QVERIFY(actionTitled(sortMenu, "Order by size")->isChecked());
        QCOMPARE(Settings::shared().integer(SettingsKey::fileOrdering), 1);
        QCOMPARE(Settings::shared().boolean(SettingsKey::fileSorting), false);
        QCOMPARE(analytics->events, (std::vector<std::string>{R"(Sorting Changed {"to":"bySize"})",
                                                              R"(Sorting Changed {"to":"bySize"})"}));
    }

    void anOrderChosenInASubfolderReordersItsParents() {
        fs::create_directories(documents / "a" / "b");
        auto* b = DocumentsViewController::navigateToFolder(*navigation, documents / "a" / "b");
        // Opening a/b also puts the folder between on the stack: the root, a and b make 3 screens,
        // so going back leads through the parents.
        QCOMPARE(navigation->screens().size(), std::size_t{3});
        b->selectOrder(vorn::OrderType::byDate);
        for (auto* widget : navigation->screens()) {
            QCOMPARE(qobject_cast<DocumentsViewController*>(widget)->model().orderType.value(),
                     vorn::OrderType::byDate);
        }
        // A screen made later (after a restart) reads it from the settings.
        QCOMPARE(Settings::shared().integer(SettingsKey::fileOrdering), 3);
    }

    void showFileSelectsTheFilesTabAndHighlightsTheFileBriefly() {
        fs::create_directories(documents / "Downloads");
        // At the row height of 60, 40 files take 2400 pixels, far more than the window is likely
        // to show, so reaching file37.bin should need scrolling.
        for (int i = 0; i < 40; ++i) {
            test::writeFile(documents / "Downloads" / ("file" + std::to_string(i) + ".bin"), "x");
        }
        window->setSelectedIndex(shell::MainTabViewController::downloadsTab);
        auto* downloads = new shell::DownloadsViewController;
        window->setScreen(shell::MainTabViewController::downloadsTab, downloads);
        // Called on a screen in the downloads tab, yet it acts on the files tab: the request has
        // to find its way through the window that holds both.
        downloads->showFileInFiles(documents / "Downloads" / "file37.bin");

        QCOMPARE(window->selectedIndex(), int(shell::MainTabViewController::filesTab));
        auto* screen = top();
        QCOMPARE(screen->folderPath(), documents / "Downloads");
        QCOMPARE(screen->parentVC(), root());
        QTRY_COMPARE_WITH_TIMEOUT(selectedNames(*screen), QStringList{"file37.bin"}, 2000);
        const auto row = screen->listModel()->rowOf("file37.bin");
        QVERIFY(screen->tableView()->viewport()->rect().intersects(
            screen->tableView()->visualRect(screen->listModel()->index(row))));
        // Must come after the wait for the selection: the selection is also empty before the
        // highlight begins, and this check alone would pass too early.
        QTRY_VERIFY_WITH_TIMEOUT(selectedNames(*screen).isEmpty(), 2000);
    }

    void aFileMadeByAnotherProcessAppearsWithinASecond() {
        root()->model().reload();
        QVERIFY(shownNames(*root()).isEmpty());
        // The path stands in double quotes inside the single-quoted script because the file name
        // contains a space. std::system returns when the shell has finished, so the wait below
        // starts with the file already made.
        const auto command = "sh -c 'echo made > \"" + (documents / "from outside.txt").string() + "\"'";
        QCOMPARE(std::system(command.c_str()), 0);
        // Nothing calls reload() after the file is made, so it can appear only if the screen
        // notices the change in the folder by itself.
        QTRY_COMPARE_WITH_TIMEOUT(shownNames(*root()), QStringList{"from outside.txt"}, 1000);
    }

    void deleteAsksNothingAndF2Renames() {
        test::writeFile(documents / "a.txt", "a");
        test::writeFile(documents / "b.txt", "b");
        root()->model().reload();
        auto* table = root()->tableView();
        table->setFocus();
        table->setCurrentIndex(root()->listModel()->index(0));
        // Deletion is complete when keyClick returns: no dialog, no file and no row, all checked
        // without waiting.
        QTest::keyClick(table, Qt::Key_Delete);
        QVERIFY(openDialogs().isEmpty());
        QVERIFY(!fs::exists(documents / "a.txt"));
        QCOMPARE(shownNames(*root()), QStringList{"b.txt"});

        // Row 0 is now b.txt, since the deleted row was above it; the current index is set again
        // so that F2 has a row to work on.
        table->setCurrentIndex(root()->listModel()->index(0));
        QTest::keyClick(table, Qt::Key_F2);
        QCOMPARE(openDialogs().size(), 1);
        auto* prompt = openDialogs().front();
        QCOMPARE(prompt->fields().front()->text(), QString("b.txt"));
        prompt->fields().front()->setText("c.txt");
        // Choice 1 is the one that confirms, here as in the prompt for a new folder.
        prompt->choose(1);
        QTRY_COMPARE(shownNames(*root()), QStringList{"c.txt"});
    }

    void aNameThatLeavesTheFolderIsRefusedAndNothingIsMade() {
        root()->promptCreateFolder();
        QCOMPARE(openDialogs().size(), 1);
        auto* prompt = openDialogs().front();
        QCOMPARE(prompt->titleText(), QString("Create Folder"));
        // Joined to the documents folder, this would name "x" beside it. The checks at the end
        // therefore look both there and in the folder itself.
        prompt->fields().front()->setText("../x");
        prompt->choose(1);
        QTRY_COMPARE(openDialogs().size(), 1);
        auto* refusal = openDialogs().front();
        QCOMPARE(refusal->titleText(), QString("Error"));
        QCOMPARE(refusal->messageText(), QString("This name cannot be used."));
        QVERIFY(!fs::exists(documents.parent_path() / "x"));
        QVERIFY(fs::is_empty(documents));
    }

    void selectAllDuringASearchDeletesOnlyTheRowsShown() {
        for (const char* name : {"apple.txt", "banana.txt", "cherry.txt"}) {
            test::writeFile(documents / name, "x");
        }
        root()->model().reload();
        // "an" occurs in banana.txt but in neither apple.txt nor cherry.txt, so one row of three
        // is left.
        root()->searchField()->setText("an");
        root()->startSelectingMultiple();
        QVERIFY(root()->isSelecting());
        QCOMPARE(root()->allButton()->text(), QString("Select all"));
        QTest::keyClick(root()->tableView(), Qt::Key_A, Qt::ControlModifier);
        // The button counts the rows shown, not the files in the folder: one selected row of one
        // is already everything. Were hidden rows included, the delete below would take the other
        // two files as well.
        QCOMPARE(root()->allButton()->text(), QString("Deselect all"));
        QVERIFY(root()->toolbarDeleteButton()->isEnabled());
        root()->toolbarDeleteButton()->click();
        QVERIFY(!root()->isSelecting());
        QVERIFY(!fs::exists(documents / "banana.txt"));
        QVERIFY(fs::exists(documents / "apple.txt"));
        QVERIFY(fs::exists(documents / "cherry.txt"));
    }

    void rowsSelectedOneByOneTurnTheButtonAndEscapeEnds() {
        for (const char* name : {"a.txt", "b.txt"}) {
            test::writeFile(documents / name, "x");
        }
        root()->model().reload();
        root()->startSelectingMultiple();
        auto* table = root()->tableView();
        for (int row = 0; row < 2; ++row) {
            // In selection mode a plain click toggles a row without a modifier key. Two clicks
            // select both rows, and the third, on row 0, takes a.txt out again and leaves b.txt.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(root()->listModel()->index(row)).center());
        }
        QCOMPARE(root()->allButton()->text(), QString("Deselect all"));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(root()->listModel()->index(0)).center());
        QCOMPARE(root()->allButton()->text(), QString("Select all"));
        QCOMPARE(root()->model().selection().selectedList(), (std::vector<fs::path>{documents / "b.txt"}));
        // During selection a row has no menu.
        QCOMPARE(root()->makeRowMenu(root()->listModel()->index(0)), nullptr);
        QTest::keyClick(table, Qt::Key_Escape);
        QVERIFY(!root()->isSelecting());
        QVERIFY(root()->model().selection().selectedList().empty());
    }

    void moveHereMovesIntoTheChosenFolderAndShareCopiesFiles() {
        fs::create_directory(documents / "Target");
        test::writeFile(documents / "a.txt", "a");
        // The target already holds an a.txt, so the move has to give the incoming file the free
        // name a(1).txt instead of replacing the one there.
        test::writeFile(documents / "Target" / "a.txt", "already");
        root()->model().reload();
        root()->moveFiles({documents / "a.txt"});
        shell::FolderChooser* chooser = nullptr;
        QTRY_VERIFY((chooser = window->findChild<shell::FolderChooser*>()) != nullptr);
        auto* chooserRoot = qobject_cast<DocumentsViewController*>(chooser->navigation().topScreen());
        // The chooser lists folders only: a.txt lies beside Target and is not shown.
        QCOMPARE(shownNames(*chooserRoot), QStringList{"Target"});
        // The chooser has a navigation stack of its own, so entering Target there leaves the files
        // tab where it was.
        chooserRoot->activate(chooserRoot->listModel()->index(0));
        auto* target = qobject_cast<DocumentsViewController*>(chooser->navigation().topScreen());
        QCOMPARE(target->folderPath(), documents / "Target");
        QCOMPARE(target->confirmButton()->text(), QString("Move here"));
        target->confirmButton()->click();
        // The file is moved after the click has returned, so its disappearance is polled before
        // the target is read.
        QTRY_VERIFY(!fs::exists(documents / "a.txt"));
        QCOMPARE(test::readFile(documents / "Target" / "a(1).txt"), "a");
        QTRY_COMPARE(shownNames(*root()), QStringList{"Target"});

        root()->shareFiles({documents / "Target"});
        const auto* data = QApplication::clipboard()->mimeData();
        QCOMPARE(data->urls(),
                 QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString((documents / "Target").string()))});
        // The format GNOME file managers use for copied files: the word "copy", a line break, then
        // the file URL. With it a paste there copies the folder.
        QVERIFY(data->data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
        QCOMPARE(analytics->events.back(), "File Shared");
    }

    void selectionSurvivesAListingThatAddsRemovesAndReorders() {
        for (const char* name : {"b.txt", "d.txt", "gone.txt"}) {
            test::writeFile(documents / name, name);
        }
        root()->model().reload();
        root()->startSelectingMultiple();
        auto* table = root()->tableView();
        table->selectRow(root()->listModel()->rowOf("d.txt"));
        // Adds to the selection and does not replace it, as d.txt is still expected to be selected
        // further down.
        table->selectRow(root()->listModel()->rowOf("gone.txt"));
        // A persistent index follows its row only if the model reports inserts, removals and
        // moves; a model reset would make it invalid. Its row goes from 1 to 2 when a.txt comes in
        // above, then to 0 when the order is reversed.
        const QPersistentModelIndex d = root()->listModel()->index(root()->listModel()->rowOf("d.txt"));

        test::writeFile(documents / "a.txt", "a");
        test::writeFile(documents / "d.txt", "grown");
        fs::remove(documents / "gone.txt");
        root()->model().reload();
        QCOMPARE(shownNames(*root()), (QStringList{"a.txt", "b.txt", "d.txt"}));
        QCOMPARE(selectedNames(*root()), QStringList{"d.txt"});
        QCOMPARE(d.row(), 2); // the same row, moved, not a new one
        QCOMPARE(root()->model().selection().selectedList(), (std::vector<fs::path>{documents / "d.txt"}));

        // The order is by name already, so choosing it again flips the direction.
        root()->selectOrder(vorn::OrderType::byName); // descending now
        QCOMPARE(shownNames(*root()), (QStringList{"d.txt", "b.txt", "a.txt"}));
        QCOMPARE(selectedNames(*root()), QStringList{"d.txt"});
        QCOMPARE(d.row(), 0);
    }

    void hooksReceiveTappedFilesAndArchives() {
        // A copy of the window's context, so the hooks set below do not reach the screens in the
        // window.
        auto context = std::make_shared<shell::DocumentsContext>(*root()->context());
        std::vector<std::string> calls;
        context->hooks.openFile = [&](DocumentsViewController&, const fs::path& file) {
            calls.push_back("open " + file.filename().string());
        };
        context->hooks.confirmExtraction = [&](DocumentsViewController&, const fs::path& file) {
            calls.push_back("extract " + file.filename().string());
        };
        for (const char* name : {"a.zip", "b.rar", "c.RAR", "d.7z", "e.pdf"}) {
            test::writeFile(documents / name, "x");
        }
        // Stands alone, outside any navigation. It is built after the files are written and lists
        // them without a reload().
        DocumentsViewController screen(context, documents, {}, {}, nullptr);
        for (int row = 0; row < screen.listModel()->rowCount(); ++row) {
            screen.activate(screen.listModel()->index(row));
        }
        // The archive check is case-sensitive: b.rar goes to extraction, c.RAR is opened like a
        // plain file. The calls come in row order, which is by name.
        QCOMPARE(calls, (std::vector<std::string>{"extract a.zip", "extract b.rar", "open c.RAR", "extract d.7z",
                                                  "open e.pdf"}));
    }
};

QTEST_MAIN(DocumentsViewControllerTest)
#include "DocumentsViewControllerTest.moc"
