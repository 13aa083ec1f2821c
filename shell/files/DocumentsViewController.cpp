#include "shell/files/DocumentsViewController.h"

#include "core/files/FolderNavigation.h"
#include "core/foundation/Localized.h"
#include "shell/app/NavigationController.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn::shell {

DocumentsViewController::DocumentsViewController(std::shared_ptr<const DocumentsContext> context,
                                                 std::filesystem::path folder, Mode mode, ChooseAction chooseAction,
                                                 DocumentsViewController* parentScreen, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_folder(folder.empty() ? m_context->documents : folder),
      m_mode(std::move(mode)), m_chooseAction(std::move(chooseAction)), m_parentScreen(parentScreen) {
    setObjectName(QStringLiteral("documentsVC"));
    const bool isDocuments = m_folder == m_context->documents;
    setWindowTitle(isDocuments ? QString::fromStdString(Localized::documents())
                               : QString::fromStdString(m_folder.filename().string()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(windowTitle()));
}

DocumentsViewController::~DocumentsViewController() = default;

void DocumentsViewController::notifyFolderChanged() {
    QTimer::singleShot(0, this, [this] { emit listed(); });
}

DocumentsViewController* DocumentsViewController::navigateToFolder(NavigationController& navigation,
                                                                   const std::filesystem::path& folder) {
    navigation.popToRoot();
    auto* screen = qobject_cast<DocumentsViewController*>(navigation.rootScreen());
    if (!screen) {
        return nullptr;
    }
    auto path = screen->m_context->documents;
    for (const auto& name : folderWalk(path, folder)) {
        path /= name;
        auto* next =
            new DocumentsViewController(screen->m_context, path, screen->m_mode, screen->m_chooseAction, screen);
        navigation.push(next);
        screen = next;
    }
    return screen;
}

} // namespace vorn::shell
