#pragma once

#include "core/files/FileMenus.h"
#include "core/files/FileOperations.h"
#include "core/foundation/Disposable.h"
#include "shell/files/DocumentsHooks.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTableView;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace vorn {
class Analytics;
class DocumentsScreenModel;
class Settings;
struct Alert;
} // namespace vorn

namespace vorn::shell {

class FileCellView;
class FileListModel;
class FileThumbnails;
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
/// are stacked in a NavigationController, each knowing its parent's screen.
///
/// On the desktop a tap is activation (double-click or Enter); Delete deletes the current
/// row (without asking) and F2 renames it; right-click and Shift+F10 open a row's menu;
/// in multiple selection Escape ends it and Ctrl+A is the "Select all" button; Ctrl+F
/// searches. The folder is listed again, shortly, whenever another program changes it.
/// GUI thread.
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
    /// How long the folder must be quiet after a change from outside before it is listed.
    static constexpr int WATCH_DEBOUNCE_MS = 150;

    /// A screen of `folder` (Documents when empty). `parentScreen` is the screen of the
    /// folder above in the same stack, or none for a stack's root.
    DocumentsViewController(std::shared_ptr<const DocumentsContext> context, std::filesystem::path folder, Mode mode,
                            ChooseAction chooseAction, DocumentsViewController* parentScreen,
                            QWidget* parent = nullptr);
    ~DocumentsViewController() override;

    [[nodiscard]] const std::filesystem::path& folderPath() const { return m_folder; }
    [[nodiscard]] QString folderName() const { return windowTitle(); }
    [[nodiscard]] const Mode& mode() const { return m_mode; }
    [[nodiscard]] DocumentsViewController* parentVC() const { return m_parentScreen; }
    [[nodiscard]] const std::shared_ptr<const DocumentsContext>& context() const { return m_context; }
    [[nodiscard]] DocumentsScreenModel& model() const { return *m_model; }

    /// Lists the folder again, later on the GUI thread (after whatever changed it).
    void notifyFolderChanged();
    /// The next listing selects the row named `name` a moment later, briefly.
    void setAutoSelectFile(std::string name);

    /// Opens `folder` (Documents or a folder under it) in `navigation`: pops to the root,
    /// then pushes one screen per folder on the way down, stopping at the deepest one that
    /// exists. Returns the screen that is on top then (the root for Documents itself, or
    /// for a folder outside Documents).
    static DocumentsViewController* navigateToFolder(NavigationController& navigation,
                                                     const std::filesystem::path& folder);

    // The operations on items; each lists the folder again when it is done.
    void promptCreateFolder();
    void deleteFiles(const std::vector<std::filesystem::path>& items);
    void duplicateFiles(const std::vector<std::filesystem::path>& items);
    /// The folder chooser ("Move here"), opened at this folder; the chosen folder gets the items.
    void moveFiles(const std::vector<std::filesystem::path>& items);
    void showRenamePrompt(const std::filesystem::path& item);
    /// Puts the items on the clipboard as files ("File Shared").
    void shareFiles(const std::vector<std::filesystem::path>& items);
    /// Opens a row as a tap does: a folder in a new screen, an archive through the
    /// extraction, any other file through the opening hook.
    void activate(const QModelIndex& index);
    void selectOrder(OrderType order);

    void startSelectingMultiple();
    void stopSelectingMultiple();
    [[nodiscard]] bool isSelecting() const;

    // For tests and the screenshot.
    [[nodiscard]] QTableView* tableView() const { return m_table; }
    [[nodiscard]] FileListModel* listModel() const { return m_listModel; }
    [[nodiscard]] FileCellView* cellView() const { return m_cellView; }
    [[nodiscard]] FileThumbnails* thumbnails() const { return m_thumbnails; }
    [[nodiscard]] QLabel* emptyLabel() const { return m_emptyLabel; }
    [[nodiscard]] QLineEdit* searchField() const { return m_search; }
    [[nodiscard]] QToolButton* allButton() const { return m_allButton; }
    [[nodiscard]] QToolButton* confirmButton() const { return m_confirmButton; }
    [[nodiscard]] QToolButton* toolbarDeleteButton() const { return m_toolbarDelete; }
    [[nodiscard]] QToolButton* toolbarMoreButton() const { return m_toolbarMore; }
    [[nodiscard]] QToolButton* toolbarSortButton() const { return m_toolbarSort; }
    /// The menu a row's right-click opens (none during multiple selection).
    [[nodiscard]] QMenu* makeRowMenu(const QModelIndex& index);
    [[nodiscard]] QMenu* selectionMenu() const { return m_selectionMenu; }

signals:
    /// The folder was listed, or the rows shown changed.
    void listed();

private:
    void buildHeader(QVBoxLayout* layout);
    void buildToolbar(QVBoxLayout* layout);
    void bindModel();
    void watchFolder();
    void showRows();
    void highlight(const std::optional<std::string>& name);
    void syncSelection();
    void updateAllButton();
    void updateSelectionMenu();
    void updateSortMenu();
    void updateHeader();
    void showSortSheet();
    void confirmChoice();
    void present(Alert alert);
    void perform(FileAction action, const std::vector<std::filesystem::path>& items);
    void performOnSelection(FileAction action);
    [[nodiscard]] std::optional<std::filesystem::path> currentItem() const;
    void fadeToolbar(bool in);

    std::shared_ptr<const DocumentsContext> m_context;
    std::filesystem::path m_folder;
    Mode m_mode;
    ChooseAction m_chooseAction;
    QPointer<DocumentsViewController> m_parentScreen;
    std::shared_ptr<DocumentsScreenModel> m_model;
    FileOperations m_operations;
    DisposeBag m_disposeBag;

    FileThumbnails* m_thumbnails = nullptr;
    FileListModel* m_listModel = nullptr;
    FileCellView* m_cellView = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QToolButton* m_backButton = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_allButton = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_sortSheetButton = nullptr;
    QToolButton* m_createFolderButton = nullptr;
    QToolButton* m_moreButton = nullptr;
    QToolButton* m_endButton = nullptr;
    QToolButton* m_confirmButton = nullptr;
    QToolButton* m_toolbarDelete = nullptr;
    QToolButton* m_toolbarMore = nullptr;
    QToolButton* m_toolbarSort = nullptr;
    QMenu* m_selectionMenu = nullptr;
    QMenu* m_sortMenu = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_watchDebounce = nullptr;
    QAction* m_endAction = nullptr;
    QAction* m_allAction = nullptr;
};

} // namespace vorn::shell
