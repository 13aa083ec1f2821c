#pragma once

#include "core/downloads/DownloadStatus.h"

#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// One thing a user can do with a download of the list.
enum class DownloadRowAction {
    showFile,           ///< "Show.File": the finished file in the file manager
    redownload,         ///< "Redownload": start again from the beginning
    copyUrl,            ///< "Copy URL": the download's URL to the clipboard
    refreshUrl,         ///< "Refresh URL": give the download a new URL
    clearDownload,      ///< "Clear.Download": remove from the list, keep the file
    clearAndDeleteFile, ///< "Clear & Delete File": remove from the list and delete the file
};

/// The text of the action's button or menu entry.
[[nodiscard]] std::string downloadRowActionTitle(DownloadRowAction action);
/// The name of the action's icon in the context menu ("magnifyingglass", "trash", ...).
[[nodiscard]] std::string downloadRowActionImage(DownloadRowAction action);
/// Whether the action removes something (shown in the destructive style).
[[nodiscard]] bool isDestructive(DownloadRowAction action);

/// The entries of a row's action sheet (before its closing "Cancel") and of its context
/// menu, in order, for the status of the task the row shows: a completed download offers
/// its file and deleting it, any other one a new start; paused and failed ones also a new
/// URL. A row that shows no task (`status` none) lists only the entries of the menu that
/// look the task up again when chosen: "Copy URL" and "Clear.Download", which then do
/// nothing.
[[nodiscard]] std::vector<DownloadRowAction> downloadRowActions(std::optional<DownloadStatus> status);

/// The one trailing swipe action of every row (a tap on it removes the download; a full
/// swipe does not). On a desktop it is the menu's entry and the Delete key.
inline constexpr DownloadRowAction DOWNLOAD_ROW_SWIPE_ACTION = DownloadRowAction::clearDownload;

} // namespace vorn
