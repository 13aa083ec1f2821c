#pragma once

#include "core/files/FileDescriptor.h"
#include "core/files/FileListing.h"
#include "core/files/FileOrder.h"
#include "core/files/FileSelection.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Relay.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

class Analytics;
class Settings;

/// Whether an order or a direction chosen on one screen also reaches the screens of the
/// folders above it.
enum class Propagation { none, toAncestors };

/// The state of one file manager screen, without its widgets: the folder it shows, the
/// latest listing, the order, the direction and the search text (as relays), the rows
/// shown (`sections`), multiple selection, and the file to highlight after the next
/// listing. A change of order, direction or search text sorts and filters the latest
/// listing again without listing the folder. Made by `make`; screens of nested folders
/// hold their parent's model weakly. Main queue.
class DocumentsScreenModel : public std::enable_shared_from_this<DocumentsScreenModel> {
public:
    using Clock = std::chrono::steady_clock;
    /// When a highlighted row is selected after the listing that found it, and for how long.
    static constexpr std::chrono::milliseconds HIGHLIGHT_DELAY{100};
    static constexpr std::chrono::milliseconds HIGHLIGHT_DURATION{500};

    struct Dependencies {
        Settings& settings;
        Analytics& analytics;
        QueuePtr mainQueue;
    };

    /// A model of `folder` with the order and direction stored in the settings. Nothing
    /// is listed until `reload`.
    [[nodiscard]] static std::shared_ptr<DocumentsScreenModel> make(Dependencies dependencies,
                                                                    std::filesystem::path folder,
                                                                    ListingContent content,
                                                                    std::weak_ptr<DocumentsScreenModel> parent);

    [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }
    [[nodiscard]] ListingContent content() const { return m_content; }
    [[nodiscard]] std::shared_ptr<DocumentsScreenModel> parent() const { return m_parent.lock(); }

    Relay<OrderType> orderType{OrderType::byName};
    Relay<bool> isOrderAscending{true};
    Relay<std::string> searchText{std::string()};
    /// The rows shown: the latest listing, filtered by the search and sorted.
    Relay<FileSectionModel> sections{FileSectionModel{}};
    /// The name of the row to show selected, for `HIGHLIGHT_DURATION`; none otherwise.
    Relay<std::optional<std::string>> highlightedName{std::nullopt};

    /// Lists the folder now and shows the new rows.
    void reload();
    /// Lists the folder again, later on the main queue (once the caller's change is done).
    void notifyFolderChanged();
    /// The latest listing, in the file system's order.
    [[nodiscard]] const std::vector<FileDescriptor>& rows() const { return m_rows; }

    /// The next listing highlights the row of this name (exactly equal), once, and lists
    /// the folder once more.
    void setAutoSelectFile(std::string name) { m_autoSelectFile = std::move(name); }
    [[nodiscard]] const std::optional<std::string>& autoSelectFile() const { return m_autoSelectFile; }

    void setSearchText(std::string text);
    void setOrderType(OrderType order, Propagation propagation);
    void setOrderAscending(bool ascending, Propagation propagation);
    /// The user chose `order` in the sort menu or sheet: "Sorting Changed" is sent; the
    /// current order flips its direction, another one starts ascending; both reach the
    /// screens above and the settings.
    void selectOrder(OrderType order);
    /// Reads the stored order (a number outside 0...3 leaves it) and direction.
    void loadOrdering();
    void saveOrdering() const;

    [[nodiscard]] FileSelection& selection() { return m_selection; }
    [[nodiscard]] const FileSelection& selection() const { return m_selection; }

private:
    DocumentsScreenModel(Dependencies dependencies, std::filesystem::path folder, ListingContent content,
                         std::weak_ptr<DocumentsScreenModel> parent);
    void resort();
    void refilter();
    void scheduleHighlight(const std::string& name);

    Dependencies m_dependencies;
    std::filesystem::path m_folder;
    ListingContent m_content;
    std::weak_ptr<DocumentsScreenModel> m_parent;
    std::vector<FileDescriptor> m_rows;
    // The latest listing in the current order, unfiltered: a search keystroke only filters.
    std::vector<FileDescriptor> m_sorted;
    std::optional<std::string> m_autoSelectFile;
    FileSelection m_selection;
    // Tells apart the highlights of successive listings, so that an old one's end does
    // not cut a newer one short.
    unsigned m_highlightGeneration = 0;
};

} // namespace vorn
