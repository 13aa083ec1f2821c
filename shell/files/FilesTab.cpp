/*
 * Builds the file manager of the files tab and later steers it to a given file. Installation fills
 * a shared context, makes sure that the documents folder exists, starts a background cleanup and
 * puts the root screen into a navigation stack. Showing a file finds that stack again through the
 * main window's tab, so it depends on installation having run.
 */
#include "shell/files/FilesTab.h"

#include "core/files/AbandonedWorkFiles.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Settings.h"
#include "core/services/Analytics.h"
#include "shell/app/MainTabViewController.h"
#include "shell/app/NavigationController.h"
#include "shell/files/DocumentsViewController.h"

#include <system_error>

namespace vorn::shell {

NavigationController* installFilesTab(MainTabViewController& window, DocumentsHooks hooks) {
    auto context = std::make_shared<DocumentsContext>();
    context->documents = Paths::documents();
    context->settings = &Settings::shared();
    context->analytics = Analytics::shared();
    context->hooks = std::move(hooks);
    std::error_code ignored;
    // A failure is not reported here; the screen is installed all the same.
    std::filesystem::create_directories(context->documents, ignored);
    // Work files that a crash or a kill left behind are hidden from every listing, so only
    // this finds them; once a start, away from the main queue.
    Queue::global()->async([documents = context->documents] {
        if (const auto removed = removeAbandonedWorkFiles(documents, std::chrono::hours(1)); removed > 0) {
            Debug::log("Files removed " + std::to_string(removed) + " abandoned work files");
        }
    });
    // The context is given away here, which is why the cleanup above captured its own copy of the
    // folder path.
    auto* root = new DocumentsViewController(std::move(context), {}, {}, {}, nullptr);
    auto* navigation = new NavigationController(root);
    window.setScreen(MainTabViewController::filesTab, navigation);
    return navigation;
}

void showFileInFilesTab(const std::filesystem::path& file) {
    auto* tabs = mainTabController();
    if (!tabs) {
        return;
    }
    auto* navigation = qobject_cast<NavigationController*>(tabs->screen(MainTabViewController::filesTab));
    if (!navigation) {
        return;
    }
    const auto folder = file.parent_path();
    if (auto* screen = DocumentsViewController::navigateToFolder(*navigation, folder)) {
        std::error_code error;
        // Navigation may stop at an ancestor when the folder is gone, and the file's name would
        // mean nothing there. An error in the comparison also counts as a different folder.
        if (std::filesystem::equivalent(screen->folderPath(), folder, error)) {
            screen->setAutoSelectFile(file.filename().string());
            screen->notifyFolderChanged();
        }
    }
    // The tab is selected even when the folder could not be reached.
    tabs->setSelectedIndex(MainTabViewController::filesTab);
}

} // namespace vorn::shell
