#pragma once

#include "shell/files/DocumentsHooks.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vorn {
class Analytics;
class Settings;
} // namespace vorn

namespace vorn::shell {

class NavigationController;

/// What every file manager screen of one stack shares: the Documents folder (the root
/// of everything shown), the settings that keep the order, the analytics client and the
/// hooks of the features built on the file manager. GUI thread.
struct DocumentsContext {
    std::filesystem::path documents;
    Settings* settings = nullptr;
    std::shared_ptr<Analytics> analytics;
    DocumentsHooks hooks;
};

/// The file manager screen: one folder under Documents as a list, folders first. In the
/// chooser mode (`chooseFolderTitle` set) it lists folders only and its confirm button,
/// titled so, calls the choose action with the shown folder. Screens of nested folders
/// are stacked in a NavigationController, each knowing its parent's screen. GUI thread.
class DocumentsViewController : public QWidget {
    Q_OBJECT

public:
    using ChooseAction = std::function<void(const std::filesystem::path& folder)>;
    struct Mode {
        /// The chooser's confirm button title ("Move here", "Download here"); none for the
        /// file manager itself.
        std::optional<std::string> chooseFolderTitle;
        [[nodiscard]] bool isChooser() const { return chooseFolderTitle.has_value(); }
    };

    /// A screen of `folder` (Documents when empty). `parentScreen` is the screen of the
    /// folder above in the same stack, or none for a stack's root.
    DocumentsViewController(std::shared_ptr<const DocumentsContext> context, std::filesystem::path folder, Mode mode,
                            ChooseAction chooseAction, DocumentsViewController* parentScreen,
                            QWidget* parent = nullptr);
    ~DocumentsViewController() override;

    [[nodiscard]] const std::filesystem::path& folderPath() const { return m_folder; }
    [[nodiscard]] const Mode& mode() const { return m_mode; }
    [[nodiscard]] DocumentsViewController* parentVC() const { return m_parentScreen; }
    [[nodiscard]] const std::shared_ptr<const DocumentsContext>& context() const { return m_context; }

    /// Lists the folder again, later on the GUI thread (after whatever changed it).
    void notifyFolderChanged();

    /// Opens `folder` (Documents or a folder under it) in `navigation`: pops to the root,
    /// then pushes one screen per folder on the way down, stopping at the deepest one that
    /// exists. Returns the screen that is on top then (the root for Documents itself, or
    /// for a folder outside Documents).
    static DocumentsViewController* navigateToFolder(NavigationController& navigation,
                                                     const std::filesystem::path& folder);

signals:
    /// The folder was listed (the rows shown have been updated).
    void listed();

private:
    std::shared_ptr<const DocumentsContext> m_context;
    std::filesystem::path m_folder;
    Mode m_mode;
    ChooseAction m_chooseAction;
    QPointer<DocumentsViewController> m_parentScreen;
};

} // namespace vorn::shell
