#pragma once

#include "core/files/FileOrder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vorn {

/// Everything a file manager menu, sheet or swipe offers.
enum class FileAction {
    move,
    duplicate,
    rename,
    addToZip,
    unzip,
    exportAudioM4a,
    exportAudioMp3,
    share,
    remove,
    importFile,
    importPhoto,
    selectMultiple,
};

/// One entry as a menu shows it: its title, its icon's name (sheets show none) and
/// whether it is marked destructive.
struct FileMenuEntry {
    FileAction action;
    std::string title;
    std::string icon;
    bool destructive = false;

    bool operator==(const FileMenuEntry&) const = default;
};

/// One entry of the sort menu: the order, whether it is the current one, and its arrow
/// ("arrow.down" ascending, "arrow.up" descending; none for the others).
struct SortMenuEntry {
    OrderType order;
    std::string title;
    bool isOn = false;
    std::string icon;
};

// The menus of the file manager, built from what they are for. Pure; any thread.
namespace FileMenus {

/// The More button: "Import file", "Import photo", "Select multiple".
[[nodiscard]] std::vector<FileMenuEntry> moreMenu();
/// The toolbar's selection menu (and, without icons, its sheet): move, duplicate, zip,
/// both audio exports only for a non-empty selection of movies alone, share.
[[nodiscard]] std::vector<FileMenuEntry> selectionMenu(const std::vector<std::filesystem::path>& selection);
/// A row's context menu: none during multiple selection; "Unzip" for a zip only, the
/// audio exports for a movie only.
[[nodiscard]] std::vector<FileMenuEntry> rowMenu(const std::filesystem::path& item, bool selecting);
/// A row's swipe actions (Delete and F2 here): delete, then rename; none during multiple
/// selection.
[[nodiscard]] std::vector<FileMenuEntry> swipeActions(bool selecting);
/// Whether choosing `action` from the selection menu ends multiple selection: all but
/// share (and zip, which ends it once its prompt is done).
[[nodiscard]] bool endsSelectionAtOnce(FileAction action);
/// "Order by name", "Order by size", "Order by type", "Order by date".
[[nodiscard]] std::vector<SortMenuEntry> sortMenu(OrderType current, bool ascending);

} // namespace FileMenus
} // namespace vorn
