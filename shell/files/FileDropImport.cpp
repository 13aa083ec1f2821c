/*
 * Brings files dropped from other applications into the folder of the screen they land on. The
 * event filter passes over objects that are not a DocumentsViewController and screens in chooser
 * mode. For the others, Polish turns drops on, drag events answer whether a drop would be taken,
 * and the drop itself starts the import.
 */
#include "shell/files/FileDropImport.h"

#include "core/files/FileImport.h"
#include "shell/files/DocumentsViewController.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace vorn::shell {
namespace {

// A drop the file manager takes: from another application, carrying local files.
bool isForeignFileDrop(const QDropEvent& event) {
    // Qt gives a null source when the drag began outside this application.
    return event.source() == nullptr && !FileDropImport::droppedItems(*event.mimeData()).empty();
}

} // namespace

FileDropImport::FileDropImport(std::shared_ptr<Analytics> analytics, QObject* parent)
    : QObject(parent), m_analytics(std::move(analytics)) {}

std::vector<std::filesystem::path> FileDropImport::droppedItems(const QMimeData& data) {
    std::vector<std::filesystem::path> items;
    for (const auto& url : data.urls()) {
        if (url.isLocalFile()) {
            items.emplace_back(url.toLocalFile().toStdString());
        }
    }
    return items;
}

bool FileDropImport::eventFilter(QObject* watched, QEvent* event) {
    auto* screen = qobject_cast<DocumentsViewController*>(watched);
    if (!screen || screen->mode().isChooser()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Polish:
        // The screen takes drops; its list's own rows only start drags.
        screen->setAcceptDrops(true);
        // Not consumed, so the screen still gets its own Polish event.
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves the two.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!isForeignFileDrop(*drag)) {
            drag->ignore();
            return true;
        }
        // The action is forced to copy because the source may propose a move, after which it could
        // delete its own files.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!isForeignFileDrop(*drop)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        FileImport::importDocuments(droppedItems(*drop->mimeData()), screen->folderPath(), m_analytics,
                                    [screen = QPointer(screen)](FileImportCount) {
                                        // Null once the screen is destroyed, so a late result does
                                        // nothing.
                                        if (screen) {
                                            screen->notifyFolderChanged();
                                        }
                                    });
        return true;
    }
    default:
        return false;
    }
}

} // namespace vorn::shell
