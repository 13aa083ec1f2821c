/*
 * Turns a download's status into the ordered entries a row offers, and gives each entry its text,
 * icon name and destructive flag. The functions share no state, so a menu can be built by asking
 * for the list first and then looking up every entry in it.
 */
#include "core/downloads/DownloadRowActions.h"

#include "core/foundation/Localized.h"

namespace vorn {

std::string downloadRowActionTitle(DownloadRowAction action) {
    switch (action) {
    case DownloadRowAction::showFile:
        return Localized::showFile();
    case DownloadRowAction::redownload:
        return Localized::redownload();
    case DownloadRowAction::copyUrl:
        return Localized::copyUrl();
    case DownloadRowAction::refreshUrl:
        return Localized::refreshUrl();
    case DownloadRowAction::clearDownload:
        return Localized::clearDownload();
    case DownloadRowAction::clearAndDeleteFile:
        return Localized::clearAndDeleteFile();
    }
    return {};
}

std::string downloadRowActionImage(DownloadRowAction action) {
    switch (action) {
    case DownloadRowAction::showFile:
        return "magnifyingglass";
    case DownloadRowAction::redownload:
        return "arrow.clockwise";
    case DownloadRowAction::copyUrl:
        return "doc.on.doc";
    case DownloadRowAction::refreshUrl:
        return "repeat";
    // Both removing actions share one icon, so only the title tells them apart.
    case DownloadRowAction::clearDownload:
    case DownloadRowAction::clearAndDeleteFile:
        return "trash";
    }
    return {};
}

bool isDestructive(DownloadRowAction action) {
    return action == DownloadRowAction::clearDownload || action == DownloadRowAction::clearAndDeleteFile;
}

// A paused download gives redownload, copyUrl, refreshUrl, clearDownload; a completed one gives
// showFile, copyUrl, clearDownload, clearAndDeleteFile.
std::vector<DownloadRowAction> downloadRowActions(std::optional<DownloadStatus> status) {
    // Comparing an empty optional with a value yields false, so a row without a task is neither
    // completed here nor paused or failed below.
    const bool completed = status == DownloadStatus::completed;
    std::vector<DownloadRowAction> actions;
    if (status) {
        actions.push_back(completed ? DownloadRowAction::showFile : DownloadRowAction::redownload);
    }
    actions.push_back(DownloadRowAction::copyUrl);
    if (status == DownloadStatus::paused || status == DownloadStatus::fail) {
        actions.push_back(DownloadRowAction::refreshUrl);
    }
    actions.push_back(DownloadRowAction::clearDownload);
    if (completed) {
        actions.push_back(DownloadRowAction::clearAndDeleteFile);
    }
    return actions;
}

} // namespace vorn
