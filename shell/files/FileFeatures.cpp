/*
 * Fills the DocumentsHooks of the file manager with working features. makeFileFeatureHooks puts
 * the dependencies into one shared object, and each hook combines it with the screen it is called
 * for. The work itself is passed on to FileOpening, ArchiveOperations, AudioExportBatch and
 * FileImport. Their results come back through the callbacks of relistOf and presenterOf, which
 * hold the screen weakly, so a screen that has closed in the meantime is skipped.
 */
#include "shell/files/FileFeatures.h"

#include "core/files/ArchiveOperations.h"
#include "core/files/AudioExportBatch.h"
#include "core/files/FileImport.h"
#include "core/files/FileOpening.h"
#include "core/foundation/Paths.h"
#include "core/services/Analytics.h"
#include "shell/app/AlertDialog.h"
#include "shell/files/DocumentsViewController.h"
#include "shell/files/FilePreviewDialog.h"
#include "shell/files/VideoPlayerDialog.h"

#include <QFileDialog>
#include <QPointer>

namespace vorn::shell {
namespace {

using Items = DocumentsHooks::Items;

QUrl qtUrl(const Url& url) {
    return QUrl(QString::fromStdString(url.absoluteString()));
}

std::vector<std::filesystem::path> pathsOf(const QStringList& picked) {
    std::vector<std::filesystem::path> paths;
    for (const auto& file : picked) {
        paths.emplace_back(file.toStdString());
    }
    return paths;
}

// Lists the screen's folder again, when the screen is still there.
std::function<void()> relistOf(DocumentsViewController& screen) {
    // QPointer becomes null when the screen is destroyed; a plain pointer would dangle in a
    // callback that runs after that.
    return [screen = QPointer(&screen)] {
        if (screen) {
            screen->notifyFolderChanged();
        }
    };
}

std::function<void(Alert)> presenterOf(DocumentsViewController& screen) {
    // An alert that arrives after its screen is gone is dropped, not shown elsewhere.
    return [screen = QPointer(&screen)](Alert alert) {
        if (screen) {
            presentOnScreen(*screen, std::move(alert));
        }
    };
}

// Made anew for each call, because the alert presenter is tied to one screen.
ArchiveOperations archiveOperations(const FileFeatureDependencies& dependencies, DocumentsViewController& screen) {
    return ArchiveOperations({.analytics = dependencies.analytics, .presentAlert = presenterOf(screen)});
}

void openFile(const FileFeatureDependencies& dependencies, DocumentsViewController& screen,
              const std::filesystem::path& file) {
    // Dialogs get the top-level window as their parent, not the screen inside it.
    QWidget* window = screen.window();
    // FileOpening picks one of these handlers for the file. The music handler holds references to
    // the arguments of this function, so the handlers must not be kept beyond this call. The
    // preview dialog is made with new and not stored: open() returns at once, and the dialog
    // deletes itself on closing.
    FileOpening opening(
        *dependencies.analytics,
        {.preview = [window](const auto& path) { (new FilePreviewDialog(path, window))->open(); },
         .musicPlayer =
             [&dependencies, &screen, window](const auto& path) {
                 // An empty std::function tests false. In that case the path is turned into a file
                 // URL, as the video player takes URLs and not paths.
                 if (dependencies.playAudio) {
                     dependencies.playAudio(screen, path);
                 } else {
                     (new VideoPlayerDialog(qtUrl(Url::fileUrl(path)), window))->open();
                 }
             },
         .videoPlayer = [window](const Url& url) { (new VideoPlayerDialog(qtUrl(url), window))->open(); }});
    opening.openFile(file);
}

void exportAudio(const FileFeatureDependencies& dependencies, DocumentsViewController& screen, const Items& movies,
                 AudioExportFormat format) {
    // Both export hooks come through here and differ only in `format`. The two callbacks own all
    // they need, so they stay usable after this function has returned.
    AudioExportBatch::start(movies, 0, format, screen.folderPath(),
                            {.folderChanged = relistOf(screen), .presentAlert = presenterOf(screen)},
                            {.analytics = dependencies.analytics, .caches = dependencies.caches});
}

void importPhotos(const FileFeatureDependencies& dependencies, DocumentsViewController& screen) {
    const auto pictures = dependencies.picturesFolder();
    // Checked before the dialog opens, so that an unreadable folder gives an explanation and not
    // an empty picker.
    if (!FileImport::canReadPictures(pictures)) {
        presentOnScreen(screen, FileImport::noPhotosPermissionAlert());
        return;
    }
    QStringList patterns;
    for (const auto& extension : FileImport::photoExtensions()) {
        // Turns an extension into a name pattern: "jpg" becomes "*.jpg".
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    }
    const auto picked = dependencies.pickPhotos(screen, QString::fromStdString(pictures.string()), patterns);
    // An empty list means the picker was cancelled: nothing is imported and the folder is not
    // listed again.
    if (!picked.isEmpty()) {
        FileImport::importPhotos(pathsOf(picked), screen.folderPath(),
                                 [relist = relistOf(screen)](FileImportCount) { relist(); });
    }
}

} // namespace

void presentOnScreen(QWidget& screen, Alert alert) {
    (new AlertDialog(std::move(alert), screen.window()))->open();
}

// `playAudio` is left empty, so audio opens in the video player unless the caller sets it before
// passing the result to makeFileFeatureHooks. Later changes have no effect on hooks already made.
FileFeatureDependencies defaultFileFeatureDependencies(std::shared_ptr<Analytics> analytics) {
    return FileFeatureDependencies{
        .analytics = std::move(analytics),
        .playAudio = {},
        .pickDocuments = [](QWidget& parent) { return QFileDialog::getOpenFileNames(&parent); },
        .pickPhotos =
            [](QWidget& parent, const QString& folder, const QStringList& patterns) {
                // Joined with spaces, the patterns form a single filter, such as "*.jpg *.png", so
                // all photo types are offered together.
                return QFileDialog::getOpenFileNames(&parent, {}, folder, patterns.join(QLatin1Char(' ')));
            },
        .picturesFolder = [] { return Paths::pictures(); },
        .caches = Paths::caches(),
    };
}

DocumentsHooks makeFileFeatureHooks(FileFeatureDependencies dependencies) {
    // Each hook holds a share of this object, so it lives as long as the last hook or copy of one.
    // It is const because the hooks use it in common: none of them can change what another sees.
    const auto shared = std::make_shared<const FileFeatureDependencies>(std::move(dependencies));
    DocumentsHooks hooks;
    hooks.openFile = [shared](DocumentsViewController& screen, const std::filesystem::path& file) {
        openFile(*shared, screen, file);
    };
    // Only shows the prompt; extractZip below starts on the same kind of archive without one.
    hooks.confirmExtraction = [shared](DocumentsViewController& screen, const std::filesystem::path& archive) {
        presentOnScreen(screen, archiveOperations(*shared, screen).extractionPrompt(archive, relistOf(screen)));
    };
    hooks.extractZip = [shared](DocumentsViewController& screen, const std::filesystem::path& archive) {
        archiveOperations(*shared, screen).extractZip(archive, relistOf(screen));
    };
    // Two callbacks go into the prompt: `done` comes from the caller of the hook, while the second
    // one lists the folder again.
    hooks.zipFiles = [shared](DocumentsViewController& screen, const Items& items, std::function<void()> done) {
        presentOnScreen(screen, archiveOperations(*shared, screen)
                                    .zipPrompt(screen.folderPath(), items, std::move(done), relistOf(screen)));
    };
    hooks.exportAudioM4aFiles = [shared](DocumentsViewController& screen, const Items& movies) {
        exportAudio(*shared, screen, movies, AudioExportFormat::m4a);
    };
    hooks.exportAudioMp3Files = [shared](DocumentsViewController& screen, const Items& movies) {
        exportAudio(*shared, screen, movies, AudioExportFormat::mp3);
    };
    hooks.importFiles = [shared](DocumentsViewController& screen) {
        const auto picked = shared->pickDocuments(screen);
        if (!picked.isEmpty()) {
            // The analytics object goes along here, whereas the photo import is called without it.
            FileImport::importDocuments(pathsOf(picked), screen.folderPath(), shared->analytics,
                                        [relist = relistOf(screen)](FileImportCount) { relist(); });
        }
    };
    hooks.importPhotos = [shared](DocumentsViewController& screen) { importPhotos(*shared, screen); };
    return hooks;
}

} // namespace vorn::shell
