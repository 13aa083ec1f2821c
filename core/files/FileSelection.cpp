/*
 * Keeps the selected paths in a set and derives the button's state from the size of that set
 * against the number of shown rows. Apart from start, no change to the set refreshes the button,
 * so updateAllButton has to follow a change before allButtonState reflects it.
 */
#include "core/files/FileSelection.h"

namespace vorn {

bool FileSelection::start(std::size_t shownRowCount) {
    if (shownRowCount == 0) {
        return false;
    }
    m_selecting = true;
    m_selected.clear();
    // Dropping back to none makes updateAllButton see a change; with the set just emptied it
    // settles on selectAll.
    m_allButton = AllButtonState::none;
    updateAllButton(shownRowCount);
    return true;
}

void FileSelection::stop() {
    m_selecting = false;
    m_selected.clear();
}

void FileSelection::select(const std::filesystem::path& item) {
    if (m_selecting) {
        m_selected.insert(item);
    }
}

void FileSelection::deselect(const std::filesystem::path& item) {
    m_selected.erase(item);
}

void FileSelection::selectAll(const std::vector<FileDescriptor>& shown) {
    if (!m_selecting) {
        return;
    }
    m_selected.clear();
    for (const auto& row : shown) {
        m_selected.insert(row.url);
    }
}

void FileSelection::deselectAll() {
    m_selected.clear();
}

void FileSelection::keepOnly(const std::vector<FileDescriptor>& shown) {
    if (m_selected.empty()) {
        return;
    }
    std::set<std::filesystem::path> kept;
    for (const auto& row : shown) {
        if (m_selected.contains(row.url)) {
            kept.insert(row.url);
        }
    }
    m_selected = std::move(kept);
}

std::vector<std::filesystem::path> FileSelection::selectedList() const {
    return {m_selected.begin(), m_selected.end()};
}

bool FileSelection::updateAllButton(std::size_t shownRowCount) {
    // Only counts are compared, so the set must hold nothing but shown rows, which keepOnly brings
    // about. With 3 rows shown, 3 selected paths give deselectAll and 2 give selectAll.
    const bool everyRow = !m_selected.empty() && m_selected.size() == shownRowCount;
    const auto wanted = everyRow ? AllButtonState::deselectAll : AllButtonState::selectAll;
    if (m_allButton == wanted) {
        return false;
    }
    m_allButton = wanted;
    return true;
}

} // namespace vorn
