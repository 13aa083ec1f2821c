/*
 * Calls the file feature hooks of a real documents screen, with the pickers swapped for lambdas
 * that answer from members of the test class. A test builds its screen with makeScreen, calls a
 * hook or sends an event, and then looks at the open dialogs, the files under docs and the
 * recorded analytics. Copying, extraction and overlay changes may finish later, so they are
 * awaited with the QTRY macros, which keep the event loop running. The screen takes the analytics
 * recorder when it is built, so init has to replace the recorder first.
 */
#include "shell/files/FileFeatures.h"

#include "core/foundation/Settings.h"
#include "core/services/ProgressOverlay.h"
#include "shell/app/AlertDialog.h"
#include "shell/app/QtMainQueue.h"
#include "shell/files/DocumentsViewController.h"
#include "shell/files/FileDropImport.h"
#include "shell/files/FilePreviewDialog.h"
#include "shell/files/VideoPlayerDialog.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/RecordingServices.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>

using namespace vorn;

namespace {

// Closed dialogs may live on as hidden widgets until they are deleted, so only visible ones count.
template <typename Dialog> QList<Dialog*> openDialogs() {
    QList<Dialog*> found;
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
            found.append(dialog);
        }
    }
    return found;
}

} // namespace

class FileFeaturesTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_settings, so it is destroyed after it: the settings file lies in this
    // folder.
    std::unique_ptr<test::TemporaryDirectory> m_home;
    std::unique_ptr<Settings> m_settings;
    std::shared_ptr<test::RecordingAnalytics> m_analytics;
    std::shared_ptr<test::RecordingProgressOverlay> m_overlay;
    // What both pickers return. The lambdas read it when they are called, so a test can change it
    // after its screen is built.
    QStringList m_picked;
    std::filesystem::path m_pictures;

    std::filesystem::path docs() const { return m_home->path() / "docs"; }

    std::unique_ptr<shell::DocumentsViewController> makeScreen() {
        auto dependencies = shell::defaultFileFeatureDependencies(m_analytics);
        dependencies.pickDocuments = [this](QWidget&) { return m_picked; };
        // Gives the picked files only when the hook asks for the pictures folder and includes the
        // *.jpg pattern. With other arguments it returns an empty list, and the photo import at
        // the end would bring nothing in.
        dependencies.pickPhotos = [this](QWidget&, const QString& folder, const QStringList& patterns) {
            return QString::fromStdString(m_pictures.string()) == folder && patterns.contains("*.jpg") ? m_picked
                                                                                                       : QStringList();
        };
        dependencies.picturesFolder = [this] { return m_pictures; };
        auto context = std::make_shared<shell::DocumentsContext>();
        context->documents = docs();
        // A raw pointer: m_settings has to outlive the screens made here, which it does as a
        // member set once in initTestCase.
        context->settings = m_settings.get();
        context->analytics = m_analytics;
        context->hooks = shell::makeFileFeatureHooks(std::move(dependencies));
        auto screen = std::make_unique<shell::DocumentsViewController>(
            context, docs(), shell::DocumentsViewController::Mode{}, nullptr, nullptr);
        screen->resize(500, 400);
        screen->show();
        return screen;
    }

    // Keeps the order of recording, so a comparison checks the sequence of events as well as their
    // number.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> names;
        for (const auto& event : m_analytics->events()) {
            names.push_back(event.name);
        }
        return names;
    }

private slots:
    void initTestCase() {
        m_home = std::make_unique<test::TemporaryDirectory>();
        test::pointHomeAt(m_home->path());
        Queue::installMain(std::make_shared<shell::QtMainQueue>());
        m_settings = std::make_unique<Settings>(m_home->path() / "settings.json");
    }

    void init() {
        // Left-over files would shift the numbered names, such as a(1).pdf, that the import test
        // expects.
        std::filesystem::remove_all(docs());
        std::filesystem::create_directories(docs());
        m_analytics = std::make_shared<test::RecordingAnalytics>();
        m_overlay = std::make_shared<test::RecordingProgressOverlay>();
        ProgressOverlay::install(m_overlay);
        m_picked.clear();
        // Only the path is set; the folder does not exist until a test writes into it.
        m_pictures = m_home->path() / "Pictures";
    }

    void cleanup() {
        // A dialog that stayed open would be counted by openDialogs in the next test.
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget)) {
                delete widget;
            }
        }
        ProgressOverlay::install(nullptr);
    }

    void tappedFilesOpenTheirViewer() {
        auto screen = makeScreen();
        test::writeFile(docs() / "notes.txt", "hello");
        screen->context()->hooks.openFile(*screen, docs() / "notes.txt");
        QCOMPARE(openDialogs<shell::FilePreviewDialog>().size(), 1);
        QCOMPARE(openDialogs<shell::FilePreviewDialog>().front()->shownKind(), PreviewKind::text);
        // Neither media file was written, so the player has to be chosen without reading any
        // content. Sound and film share one dialog type and count as previews too, which gives
        // three equal events in all.
        screen->context()->hooks.openFile(*screen, docs() / "clip.mp4");
        screen->context()->hooks.openFile(*screen, docs() / "song.mp3");
        QCOMPARE(openDialogs<shell::VideoPlayerDialog>().size(), 2);
        QCOMPARE(eventNames(), (std::vector<std::string>{"File Previewed", "File Previewed", "File Previewed"}));
    }

    void aTappedArchiveAsksThenExtractsBesideItself() {
        auto screen = makeScreen();
        test::writeZip(docs() / "a.zip", {{.name = "in.txt", .data = "in"}});
        screen->context()->hooks.confirmExtraction(*screen, docs() / "a.zip");
        const auto prompts = openDialogs<shell::AlertDialog>();
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(prompts.front()->titleText(), QString("Extract a.zip?"));
        // Choice 1 is the button that extracts. The target folder takes the archive's name without
        // its extension: a.zip gives a/in.txt.
        prompts.front()->choose(1);
        QTRY_VERIFY(std::filesystem::exists(docs() / "a" / "in.txt"));
        QTRY_VERIFY(!m_overlay->shown());
        QCOMPARE(eventNames(), (std::vector<std::string>{"File Unzipped"}));
    }

    void importedAndDroppedFilesComeInAndPhotosNeedTheirFolder() {
        // Installed before any screen is made, as the program does.
        shell::FileDropImport drops(m_analytics);
        qApp->installEventFilter(&drops);
        auto screen = makeScreen();
        test::writeFile(m_home->path() / "outside" / "a.pdf", "pdf");
        // Takes the name in advance, so the import lands as a(1).pdf and the later drop of the
        // same file as a(2).pdf.
        test::writeFile(docs() / "a.pdf", "mine");
        m_picked = {QString::fromStdString((m_home->path() / "outside" / "a.pdf").string())};
        screen->context()->hooks.importFiles(*screen);
        QTRY_VERIFY(std::filesystem::exists(docs() / "a(1).pdf"));

        // A drop from another application (a drag with no source in this one).
        QMimeData data;
        // Only the first URL is a local file. The web address rides along and must not keep the
        // drop from being accepted. The data object has to outlive both events, which hold just a
        // pointer to it.
        data.setUrls({QUrl::fromLocalFile(m_picked.front()), QUrl("https://127.0.0.1/x.pdf")});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so events on the stack will do.
        QApplication::sendEvent(screen.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(screen.get(), &drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY(std::filesystem::exists(docs() / "a(2).pdf"));
        qApp->removeEventFilter(&drops);
        // One event from the import and one from the drop; the web address adds none.
        QTRY_COMPARE(m_analytics->events("File Imported").size(), std::size_t{2});

        // The pictures folder does not exist yet, so the hook answers with an alert although
        // m_picked still names a file.
        screen->context()->hooks.importPhotos(*screen);
        const auto alerts = openDialogs<shell::AlertDialog>();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.front()->titleText(), QString("No Photos Permission"));
        test::writeFile(m_pictures / "IMG_1.jpg", "photo");
        m_picked = {QString::fromStdString((m_pictures / "IMG_1.jpg").string())};
        screen->context()->hooks.importPhotos(*screen);
        QTRY_VERIFY(std::filesystem::exists(docs() / "IMG_1.jpg"));
        // Lets the import finish with the overlay before cleanup uninstalls it.
        QTRY_VERIFY(!m_overlay->shown());
    }
};

QTEST_MAIN(FileFeaturesTest)
#include "FileFeaturesTest.moc"
