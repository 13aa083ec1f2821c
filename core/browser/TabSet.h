#pragma once

#include "core/browser/BrowserTabEntryStore.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Relay.h"
#include "core/foundation/Settings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// One open tab as the tab set knows it.
struct BrowserTab {
    /// The tab's UUID text (upper case).
    std::string id;
    /// Its place among the tabs. Never renumbered by a close; after moves it may be 0 or
    /// negative.
    std::int64_t orderNo = 0;
    /// The absolute text of its current URL; none when it has none.
    std::optional<std::string> lastVisitedUrl;

    bool operator==(const BrowserTab&) const = default;
};

/// What the screen does after a close: tear down the pages of `closed`, make the page of
/// `opened` (a new tab that loads its start page) and select `select` without animation.
struct TabSetChange {
    std::vector<std::string> closed;
    std::optional<std::string> opened;
    std::optional<std::string> select;
};

/// The result of `TabSet::select` when the selection changed hands.
struct TabSelection {
    /// False when no open tab has the id (it is remembered all the same).
    bool shown = false;
    /// The tab that was in the container before; none for the first selection or when it
    /// was closed.
    std::optional<std::string> previous;
};

/// The browser's open tabs: their ids and order numbers, the selected tab, the
/// remembered tab in the settings, and the stored copy of the set.
///
/// Lives on the main queue. Every change of the set takes a snapshot of the tabs there
/// and hands it to `writeQueue` (one serial queue), which replaces the stored rows in one
/// transaction; URL changes reach the stored rows through the same queue, so the rows
/// written last always equal the tabs as they stand. Nothing is written until the
/// restore has finished.
class TabSet {
public:
    TabSet(BrowserTabEntryStore store, Settings& settings, QueuePtr writeQueue);

    /// Every open tab, by order number (equal numbers in the order they were added),
    /// after every change, URL changes included.
    [[nodiscard]] const Relay<std::vector<BrowserTab>>& tabs() const { return m_tabs; }
    /// The UUID text last passed to `select` ("" before any); the grid binds to it.
    [[nodiscard]] const Relay<std::string>& selectedId() const { return m_selectedId; }
    /// The tab in the container, when one is.
    [[nodiscard]] const std::optional<std::string>& currentId() const { return m_currentId; }
    [[nodiscard]] bool contains(const std::string& id) const;
    [[nodiscard]] std::size_t count() const { return m_tabs.value().size(); }

    /// Reads the stored rows and adds one tab per row whose id is a UUID text (rows with
    /// other ids are skipped), with its order number and its URL when that parses. When
    /// an order number stands at the 64-bit limit, the tabs are renumbered 1 … n in their
    /// order, so that a new tab never overflows. The restored tabs, in stored order.
    std::vector<BrowserTab> restore();
    /// Ends the restore: from now on every change is written, starting with the restored
    /// set (skipped rows vanish then).
    void finishRestore();
    /// The tab to show first: the remembered one when it is open, else the lowest order
    /// number; none when no tab is open.
    [[nodiscard]] std::optional<std::string> firstSelection(const std::optional<std::string>& remembered) const;

    /// Adds a tab with a new id and the order number one past the largest of 0 and the
    /// others; it is not selected. Its id.
    std::string newTab();
    /// Remembers `id` (settings and `selectedId`) and makes it the current tab when it is
    /// open. None, and nothing remembered, when `id` is already current.
    std::optional<TabSelection> select(const std::string& id);
    /// Closes `id`. The tab after it in the order takes its place when it was selected
    /// (the new last one when it was last); closing the last open tab opens a new one.
    TabSetChange close(const std::string& id);
    /// Closes every tab and opens a new one.
    TabSetChange closeAll();
    /// Closes every tab but the selected one (every tab when the selection names none).
    TabSetChange closeOthers();
    /// A tab's URL changed (none: it has none now).
    void updateUrl(const std::string& id, const std::optional<std::string>& url);

    /// Gives the open tabs the order numbers `ordered` holds for them (a drop in the tab
    /// grid), then publishes and saves the set once. Ids that are not open are ignored.
    void reorder(const std::vector<BrowserTab>& ordered);
    /// The tabs sorted by order number; equal numbers keep their relative order.
    [[nodiscard]] std::vector<BrowserTab> sortedByOrderNo() const;
    /// The tabs button's count: the decimal count below 100, "99+" from 100 on.
    [[nodiscard]] static std::string countText(std::size_t count);

    /// Calls `done` on the main queue once every write handed over so far has run.
    void whenWritten(std::function<void()> done) const;
    /// Blocks until every write handed over so far has run: for the very end of a
    /// process, before `Queue::shutdown` drops queued work.
    void waitUntilWritten() const;

private:
    void publish(std::vector<BrowserTab> tabs);
    void persist(const std::vector<BrowserTab>& tabs);
    std::string addNewTab(std::vector<BrowserTab>& tabs);
    TabSetChange finishClosing(std::vector<BrowserTab> remaining, std::vector<std::string> closed);

    BrowserTabEntryStore m_store;
    Settings& m_settings;
    QueuePtr m_writeQueue;
    Relay<std::vector<BrowserTab>> m_tabs;
    Relay<std::string> m_selectedId;
    std::optional<std::string> m_currentId;
    bool m_isInitialized = false;
};

} // namespace vorn
