/*
 * Lets the user pick a folder by running the file manager's own screens inside a dialog. The
 * dialog passes the title and the action on to its root screen and keeps only the navigation
 * stack, through which it is later moved to a folder. The presenting function finds or makes the
 * context, opens the start folder and shows the dialog without blocking.
 */
#include "shell/files/FolderChooser.h"

#include "core/services/Analytics.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "shell/app/NavigationController.h"
#include "shell/files/DocumentsViewController.h"

#include <QVBoxLayout>

namespace vorn::shell {

FolderChooser::FolderChooser(std::shared_ptr<const DocumentsContext> context, QString title, Action action,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("folderChooser"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    resize(520, 600);
    // The title is used twice: for the window and, through the mode, for the screens.
    DocumentsViewController::Mode mode{.chooseFolderTitle = title.toStdString()};
    auto* root =
        new DocumentsViewController(std::move(context), {}, std::move(mode), std::move(action), nullptr, nullptr);
    m_navigation = new NavigationController(root, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigation);
}

DocumentsViewController* FolderChooser::openAt(const std::filesystem::path& folder) {
    return DocumentsViewController::navigateToFolder(*m_navigation, folder);
}

FolderChooser* presentFolderChooser(QWidget* parent, const QString& title, const std::filesystem::path& start,
                                    FolderChooser::Action action) {
    std::shared_ptr<const DocumentsContext> context;
    // The search starts at `parent` itself and goes up, so the nearest enclosing file manager
    // screen supplies the context. A null `parent` skips the loop and leads to the fallback below.
    for (QWidget* widget = parent; widget && !context; widget = widget->parentWidget()) {
        if (auto* screen = qobject_cast<DocumentsViewController*>(widget)) {
            context = screen->context();
        }
    }
    if (!context) {
        auto made = std::make_shared<DocumentsContext>();
        made->documents = Paths::documents();
        made->settings = &Settings::shared();
        made->analytics = Analytics::shared();
        context = std::move(made);
    }
    // The dialog hangs on the top-level window rather than on `parent`, so the whole window is the
    // one it blocks.
    auto* chooser =
        new FolderChooser(std::move(context), title, std::move(action), parent ? parent->window() : nullptr);
    // Opened before it is shown, so the start folder is the first thing visible.
    chooser->openAt(start);
    chooser->show();
    return chooser;
}

} // namespace vorn::shell
