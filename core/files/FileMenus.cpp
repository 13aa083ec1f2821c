/*
 * Builds the lists of actions that the file manager's menus offer, from the selection, the row's
 * file type and whether multiple selection is on. A builder starts from a fixed set of actions and
 * pushes those that depend on the file before the closing ones, so the order of the pushes is the
 * order of the entries returned. Title, icon and destructive mark come from one switch, which
 * keeps an action the same in each menu that holds it. Nothing is kept between calls.
 */
#include "core/files/FileMenus.h"

#include "core/foundation/Localized.h"
#include "core/foundation/UrlHelpers.h"

#include <algorithm>

namespace vorn::FileMenus {
namespace {

// The switch has no default label, so a compiler that checks enum switches can point out an action
// added without a case here.
FileMenuEntry entry(FileAction action) {
    switch (action) {
    case FileAction::move:
        return {action, Localized::moveFile(), "folder"};
    case FileAction::duplicate:
        return {action, Localized::duplicateFile(), "plus.square.on.square"};
    case FileAction::rename:
        return {action, Localized::renameItem(), "pencil"};
    case FileAction::addToZip:
        return {action, Localized::addToZip(), "doc.zipper"};
    case FileAction::unzip:
        return {action, Localized::unzip(), "archivebox"};
    case FileAction::exportAudioM4a:
        return {action, Localized::exportAudioM4a(), "speaker.wave.2"};
    case FileAction::exportAudioMp3:
        return {action, Localized::exportAudioMp3(), "speaker.wave.2"};
    case FileAction::share:
        return {action, Localized::shareContent(), "square.and.arrow.up"};
    case FileAction::remove:
        return {action, Localized::deleteItem(), "trash", true};
    case FileAction::importFile:
        return {action, Localized::importFile(), "plus"};
    case FileAction::importPhoto:
        return {action, Localized::importPhoto(), "camera"};
    case FileAction::selectMultiple:
        return {action, Localized::selectMultiple(), "pencil"};
    }
    // Reached only for a value that is none of the enumerators; the entry then has no title and no
    // icon.
    return {action, {}, {}};
}

std::vector<FileMenuEntry> entries(std::initializer_list<FileAction> actions) {
    std::vector<FileMenuEntry> made;
    for (const auto action : actions) {
        made.push_back(entry(action));
    }
    return made;
}

} // namespace

std::vector<FileMenuEntry> moreMenu() {
    return entries({FileAction::importFile, FileAction::importPhoto, FileAction::selectMultiple});
}

std::vector<FileMenuEntry> selectionMenu(const std::vector<std::filesystem::path>& selection) {
    auto menu = entries({FileAction::move, FileAction::duplicate, FileAction::addToZip});
    // all_of is true for an empty range, so without the empty test a selection of nothing would be
    // offered the audio exports. One item that is not a movie is enough to drop both exports.
    const bool moviesOnly = !selection.empty() && std::all_of(selection.begin(), selection.end(),
                                                              [](const auto& item) { return isMovie(item); });
    if (moviesOnly) {
        menu.push_back(entry(FileAction::exportAudioM4a));
        menu.push_back(entry(FileAction::exportAudioMp3));
    }
    menu.push_back(entry(FileAction::share));
    return menu;
}

std::vector<FileMenuEntry> rowMenu(const std::filesystem::path& item, bool selecting) {
    if (selecting) {
        return {};
    }
    auto menu = entries({FileAction::move, FileAction::duplicate, FileAction::rename, FileAction::addToZip});
    // The two type tests are independent. A zip that is no movie gives seven entries: the four
    // above, unzip, share and remove; a movie that is no zip gives eight.
    if (isZip(item)) {
        menu.push_back(entry(FileAction::unzip));
    }
    if (isMovie(item)) {
        menu.push_back(entry(FileAction::exportAudioM4a));
        menu.push_back(entry(FileAction::exportAudioMp3));
    }
    menu.push_back(entry(FileAction::share));
    menu.push_back(entry(FileAction::remove));
    return menu;
}

std::vector<FileMenuEntry> swipeActions(bool selecting) {
    if (selecting) {
        return {};
    }
    return entries({FileAction::remove, FileAction::rename});
}

bool endsSelectionAtOnce(FileAction action) {
    // Written as the exceptions, so an action added to the enum ends the selection unless it is
    // named here.
    return action != FileAction::share && action != FileAction::addToZip;
}

std::vector<SortMenuEntry> sortMenu(OrderType current, bool ascending) {
    const std::pair<OrderType, const std::string&> orders[] = {
        {OrderType::byName, Localized::orderByName()},
        {OrderType::bySize, Localized::orderBySize()},
        {OrderType::byType, Localized::orderByType()},
        {OrderType::byDate, Localized::orderByDate()},
    };
    std::vector<SortMenuEntry> menu;
    for (const auto& [order, title] : orders) {
        const bool isOn = order == current;
        // Only the current order gets an arrow. With bySize current and descending, the second
        // entry is on with "arrow.up" and the other three have an empty icon.
        menu.push_back({order, title, isOn, isOn ? (ascending ? "arrow.down" : "arrow.up") : ""});
    }
    return menu;
}

} // namespace vorn::FileMenus
