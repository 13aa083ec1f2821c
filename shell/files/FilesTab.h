#pragma once

#include "shell/files/DocumentsHooks.h"

#include <filesystem>

namespace vorn::shell {

class MainTabViewController;
class NavigationController;

/// Puts the file manager into the files tab of `window`: a navigation stack with the
/// screen of Documents at its root, sharing the application's settings and analytics and
/// `hooks`. GUI thread.
NavigationController* installFilesTab(MainTabViewController& window, DocumentsHooks hooks = {});

/// Shows `file` in the files tab: its folder opened (down to the deepest one that still
/// exists), the file's row selected shortly after the next listing, and the tab selected.
/// Nothing without the main window or its file manager. GUI thread.
void showFileInFilesTab(const std::filesystem::path& file);

} // namespace vorn::shell
