#pragma once

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

namespace vorn::shell {

class DocumentsViewController;
class NavigationController;
struct DocumentsContext;

/// The folder chooser: a window-modal dialog holding its own stack of file manager screens
/// in the chooser mode, folders only. Its confirm button (titled by the caller: "Move
/// here", "Download here") calls the action with the folder shown and closes the
/// dialog; Escape or closing the window cancels without calling it. Deletes itself when
/// closed. GUI thread.
class FolderChooser final : public QDialog {
    Q_OBJECT

public:
    using Action = std::function<void(const std::filesystem::path& folder)>;

    FolderChooser(std::shared_ptr<const DocumentsContext> context, QString title, Action action, QWidget* parent);

    [[nodiscard]] NavigationController& navigation() const { return *m_navigation; }
    /// Opens the chooser at `folder` (Documents or a folder under it), with the screens
    /// of its ancestors below it.
    DocumentsViewController* openAt(const std::filesystem::path& folder);

private:
    NavigationController* m_navigation = nullptr;
};

/// Shows the folder chooser over `parent`'s window, opened at `start`. The screens share
/// the context of the file manager screen `parent` lies in, or else the application's
/// Documents, settings and analytics. Returns the dialog (it deletes itself when closed).
FolderChooser* presentFolderChooser(QWidget* parent, const QString& title, const std::filesystem::path& start,
                                    FolderChooser::Action action);

} // namespace vorn::shell
