#pragma once

#include "core/files/FileDescriptor.h"

#include <cstddef>
#include <filesystem>
#include <set>
#include <vector>

namespace vorn {

/// The state of the "Select all" button: none before the first update of a selection,
/// then which of its two titles it shows.
enum class AllButtonState { none = 0, selectAll = 1, deselectAll = 2 };

/// Multiple selection on a file manager screen: whether it is on, the selected items and
/// the "Select all"/"Deselect all" button. Only items that are shown can be selected: a
/// listing or a search that no longer shows an item drops it (`keepOnly`), so an action on
/// the selection never reaches an item the user cannot see. Main queue.
class FileSelection {
public:
    [[nodiscard]] bool isSelecting() const { return m_selecting; }
    /// Turns selection on, with nothing selected; false, and nothing changes, when no row
    /// is shown.
    bool start(std::size_t shownRowCount);
    /// Turns selection off and empties it.
    void stop();

    void select(const std::filesystem::path& item);
    void deselect(const std::filesystem::path& item);
    /// Exactly the rows shown (after the search) become the selection.
    void selectAll(const std::vector<FileDescriptor>& shown);
    void deselectAll();
    /// Drops every selected item that is not among `shown`.
    void keepOnly(const std::vector<FileDescriptor>& shown);

    [[nodiscard]] const std::set<std::filesystem::path>& selectedFileUrls() const { return m_selected; }
    /// The selection as a list, in the set's order.
    [[nodiscard]] std::vector<std::filesystem::path> selectedList() const;
    /// The toolbar's delete and more buttons work when something is selected.
    [[nodiscard]] bool toolbarEnabled() const { return !m_selected.empty(); }

    [[nodiscard]] AllButtonState allButtonState() const { return m_allButton; }
    /// "Deselect all" once every shown row is selected (at least one), else "Select all".
    /// True when the button changed.
    bool updateAllButton(std::size_t shownRowCount);

private:
    bool m_selecting = false;
    std::set<std::filesystem::path> m_selected;
    AllButtonState m_allButton = AllButtonState::none;
};

} // namespace vorn
