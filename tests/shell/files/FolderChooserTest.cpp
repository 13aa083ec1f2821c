/*
 * Opens the folder chooser on a temporary documents tree and checks what it lists, how Escape
 * cancels it and how a folder is confirmed. The helper open gives the chooser a callback that
 * writes into the test's optional, so an empty optional means that nothing was chosen. Context,
 * settings and parent window are set up once for all tests, while the documents tree is emptied
 * before each.
 */
#include "shell/files/FolderChooser.h"

#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"
#include "shell/app/NavigationController.h"
#include "shell/app/QtMainQueue.h"
#include "shell/files/DocumentsViewController.h"
#include "shell/files/FileListModel.h"

#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <optional>

using namespace vorn;
using shell::DocumentsViewController;
namespace fs = std::filesystem;

class FolderChooserTest : public QObject {
    Q_OBJECT

private:
    test::TemporaryDirectory home;
    // Initialised from home, so it has to stay declared after it.
    fs::path documents = home.path() / "Documents";
    std::unique_ptr<Settings> settings;
    std::shared_ptr<shell::DocumentsContext> context;
    // Parent of every chooser made here, so it deletes those that are still alive. Being declared
    // last, it goes before the context they use.
    QWidget window;

    // The callback keeps a reference to chosen, which therefore has to live as long as the chooser
    // may call it. The window owns the returned chooser, and it may delete itself after a
    // confirmation.
    shell::FolderChooser* open(const fs::path& start, std::optional<fs::path>& chosen) {
        auto* chooser = new shell::FolderChooser(
            context, "Download here", [&chosen](const fs::path& folder) { chosen = folder; }, &window);
        chooser->openAt(start);
        chooser->show();
        return chooser;
    }

private slots:
    void initTestCase() {
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
        settings = std::make_unique<Settings>(home.path() / "settings.json");
        context = std::make_shared<shell::DocumentsContext>();
        context->documents = documents;
        context->settings = settings.get();
        context->analytics = Analytics::shared();
        window.show();
    }

    void init() {
        fs::remove_all(documents);
        fs::create_directories(documents);
    }

    void listsFoldersOnlyAndSaysNoFoldersWhenThereAreNone() {
        test::writeFile(documents / "file.txt", "x");
        std::optional<fs::path> chosen;
        auto* chooser = open(documents, chosen);
        auto* screen = qobject_cast<DocumentsViewController*>(chooser->navigation().topScreen());
        // The folder holds one file and no subfolder, so zero rows shows that files are left out.
        QCOMPARE(screen->listModel()->rowCount(), 0);
        QVERIFY(!screen->emptyLabel()->isHidden());
        QCOMPARE(screen->emptyLabel()->text(), QString("No folders"));
        QCOMPARE(screen->searchField(), nullptr);
        // Escape closes the chooser without running the callback, so chosen stays empty.
        QTest::keyClick(chooser, Qt::Key_Escape);
        QVERIFY(!chooser->isVisible());
        QVERIFY(!chosen);
    }

    void opensAtTheStartFolderAndConfirmsTheFolderShown() {
        fs::create_directories(documents / "a" / "b");
        fs::create_directories(documents / "c");
        std::optional<fs::path> chosen;
        auto* chooser = open(documents / "a", chosen);
        QPointer<shell::FolderChooser> alive(chooser);
        // Starting one level below the documents folder gives a stack of two screens. The top one
        // shows a, whose only row is b; c lies beside a and is not listed there.
        QCOMPARE(chooser->navigation().screens().size(), std::size_t{2});
        auto* a = qobject_cast<DocumentsViewController*>(chooser->navigation().topScreen());
        QCOMPARE(a->listModel()->rowCount(), 1);
        a->activate(a->listModel()->index(0));
        auto* b = qobject_cast<DocumentsViewController*>(chooser->navigation().topScreen());
        QCOMPARE(b->folderPath(), documents / "a" / "b");
        QCOMPARE(b->confirmButton()->text(), QString("Download here"));
        QVERIFY(b->mode().isChooser());
        // The callback runs during the click, so chosen can be compared at once. The chooser is
        // deleted only later, through the event loop, so that has to be awaited.
        b->confirmButton()->click();
        QCOMPARE(chosen, documents / "a" / "b");
        QTRY_VERIFY(alive.isNull());
    }
};

QTEST_MAIN(FolderChooserTest)
#include "FolderChooserTest.moc"
