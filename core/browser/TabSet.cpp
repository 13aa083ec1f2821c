/*
 * Keeps the list of open tabs sorted by order number, tracks the selection and mirrors the list to
 * the store. Changes work on a copy of the list; most then go through one publishing step, which
 * queues a full snapshot for writing and updates the relay. A URL change updates the relay itself
 * and queues a write of a single row. Snapshots are held back until the restore is finished, so
 * restoring must come first and finishing it second. The closing methods share one final step,
 * which guarantees that at least one tab remains.
 */
#include "core/browser/TabSet.h"

#include "core/foundation/Url.h"
#include "core/foundation/Uuid.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <limits>
#include <memory>

namespace vorn {
namespace {

void sortByOrderNo(std::vector<BrowserTab>& tabs) {
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const BrowserTab& left, const BrowserTab& right) { return left.orderNo < right.orderNo; });
}

// Keeps the next order number representable: numbers at the top of the range are
// replaced by 1 … n in the tabs' order.
void renumberWhenFull(std::vector<BrowserTab>& tabs) {
    // Expects tabs sorted by order number, since the new numbers follow the vector's order: 3, 7
    // and the maximum become 1, 2 and 3.
    const bool full = std::any_of(tabs.begin(), tabs.end(), [](const BrowserTab& tab) {
        return tab.orderNo == std::numeric_limits<std::int64_t>::max();
    });
    if (!full) {
        return;
    }
    std::int64_t next = 1;
    for (BrowserTab& tab : tabs) {
        tab.orderNo = next++;
    }
}

std::string upperCased(std::string text) {
    // The unsigned char parameter matters: std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

TabSet::TabSet(BrowserTabEntryStore store, Settings& settings, QueuePtr writeQueue)
    : m_store(std::move(store)), m_settings(settings), m_writeQueue(std::move(writeQueue)) {}

bool TabSet::contains(const std::string& id) const {
    const auto tabs = m_tabs.value();
    return std::any_of(tabs.begin(), tabs.end(), [&id](const BrowserTab& tab) { return tab.id == id; });
}

std::vector<BrowserTab> TabSet::restore() {
    std::vector<BrowserTab> restored;
    for (const BrowserTabEntry& row : m_store.all()) {
        if (!isUuidString(row.id)) {
            continue;
        }
        // Ids are brought to upper case before the duplicate check, so two rows that differ only
        // in case count as one tab and the first row wins.
        BrowserTab tab{.id = upperCased(row.id), .orderNo = row.orderNo, .lastVisitedUrl = std::nullopt};
        if (row.lastVisitedUrl) {
            // A stored URL that does not parse leaves the tab without a URL; the tab itself is
            // kept.
            if (const auto url = Url::parse(*row.lastVisitedUrl)) {
                tab.lastVisitedUrl = url->absoluteString();
            }
        }
        const bool duplicate = std::any_of(restored.begin(), restored.end(),
                                           [&tab](const BrowserTab& other) { return other.id == tab.id; });
        if (!duplicate) {
            restored.push_back(std::move(tab));
        }
    }
    auto tabs = m_tabs.value();
    tabs.insert(tabs.end(), restored.begin(), restored.end());
    sortByOrderNo(tabs);
    renumberWhenFull(tabs);
    // Renumbering touched only the merged list, so the final numbers are copied back. The restored
    // list keeps the stored order.
    for (BrowserTab& tab : restored) {
        tab.orderNo = std::find_if(tabs.begin(), tabs.end(), [&tab](const BrowserTab& other) {
                          return other.id == tab.id;
                      })->orderNo;
    }
    publish(std::move(tabs));
    return restored;
}

void TabSet::finishRestore() {
    // Must be set before the call below, which otherwise returns without writing.
    m_isInitialized = true;
    persist(m_tabs.value());
}

std::optional<std::string> TabSet::firstSelection(const std::optional<std::string>& remembered) const {
    const auto tabs = m_tabs.value();
    if (tabs.empty()) {
        return std::nullopt;
    }
    if (remembered && isUuidString(*remembered)) {
        // Ids of restored tabs are upper case, so the remembered one is converted before the
        // comparison.
        const std::string id = upperCased(*remembered);
        if (contains(id)) {
            return id;
        }
    }
    // The list is kept sorted, so the front tab has the lowest order number.
    return tabs.front().id;
}

std::string TabSet::addNewTab(std::vector<BrowserTab>& tabs) {
    // Has to run before the largest number is read, so that adding one cannot overflow.
    renumberWhenFull(tabs);
    // Starting at 0 gives the first tab number 1. Tabs at 2 and 5 lead to 6, and tabs at -3 and -1
    // lead to 1.
    std::int64_t largest = 0;
    for (const BrowserTab& tab : tabs) {
        largest = std::max(largest, tab.orderNo);
    }
    BrowserTab tab{.id = makeUuidString(), .orderNo = largest + 1, .lastVisitedUrl = std::nullopt};
    std::string id = tab.id;
    tabs.push_back(std::move(tab));
    sortByOrderNo(tabs);
    return id;
}

std::string TabSet::newTab() {
    auto tabs = m_tabs.value();
    std::string id = addNewTab(tabs);
    publish(std::move(tabs));
    return id;
}

std::optional<TabSelection> TabSet::select(const std::string& id) {
    if (m_currentId == id) {
        return std::nullopt;
    }
    // Runs before the check for an open tab, so an id without a tab is remembered too, while the
    // current tab stays unchanged.
    m_settings.set(SettingsKey::lastViewedBrowserTab, id);
    m_selectedId.accept(id);
    if (!contains(id)) {
        return TabSelection{.shown = false, .previous = std::nullopt};
    }
    TabSelection selection{.shown = true, .previous = m_currentId};
    m_currentId = id;
    return selection;
}

TabSetChange TabSet::finishClosing(std::vector<BrowserTab> remaining, std::vector<std::string> closed) {
    TabSetChange change;
    // Clearing the current id keeps the next selection from naming a closed tab as the previous
    // one.
    if (m_currentId && std::find(closed.begin(), closed.end(), *m_currentId) != closed.end()) {
        m_currentId.reset();
    }
    // The replacement tab is added before publishing, so an empty list is neither published nor
    // written here.
    if (remaining.empty()) {
        change.opened = addNewTab(remaining);
        change.select = change.opened;
    }
    change.closed = std::move(closed);
    publish(std::move(remaining));
    return change;
}

TabSetChange TabSet::close(const std::string& id) {
    auto tabs = m_tabs.value();
    const auto found = std::find_if(tabs.begin(), tabs.end(), [&id](const BrowserTab& tab) { return tab.id == id; });
    if (found == tabs.end()) {
        return {};
    }
    const auto position = static_cast<std::size_t>(found - tabs.begin());
    tabs.erase(found);
    // Selection is judged by the id last passed to select, not by the tab in the container.
    const bool wasSelected = m_selectedId.value() == id;
    std::optional<std::string> next;
    if (wasSelected && !tabs.empty()) {
        // After the erase, the following tab sits at the old position. Closing B in A B C picks
        // index 1, now C; closing C gives min(2, 1) = 1, which is B.
        next = tabs[std::min(position, tabs.size() - 1)].id;
    }
    auto change = finishClosing(std::move(tabs), {id});
    // When the last tab was closed there is no neighbour, and the selection of the new tab made in
    // finishClosing stands.
    if (next) {
        change.select = next;
    }
    return change;
}

TabSetChange TabSet::closeAll() {
    std::vector<std::string> closed;
    for (const BrowserTab& tab : m_tabs.value()) {
        closed.push_back(tab.id);
    }
    return finishClosing({}, std::move(closed));
}

TabSetChange TabSet::closeOthers() {
    const std::string kept = m_selectedId.value();
    std::vector<BrowserTab> remaining;
    std::vector<std::string> closed;
    for (BrowserTab& tab : m_tabs.value()) {
        if (tab.id == kept) {
            remaining.push_back(std::move(tab));
        } else {
            closed.push_back(tab.id);
        }
    }
    // When no tab matches the selected id, the remaining list is empty and finishClosing opens a
    // new tab.
    return finishClosing(std::move(remaining), std::move(closed));
}

void TabSet::updateUrl(const std::string& id, const std::optional<std::string>& url) {
    auto tabs = m_tabs.value();
    const auto found = std::find_if(tabs.begin(), tabs.end(), [&id](const BrowserTab& tab) { return tab.id == id; });
    if (found == tabs.end()) {
        return;
    }
    found->lastVisitedUrl = url;
    m_tabs.accept(std::move(tabs));
    // Only this tab's row is written, not the whole set. The serial queue runs it after snapshots
    // queued earlier, and the captured copies stay valid until then.
    m_writeQueue->async([store = m_store, id, url] { store.updateUrl(id, url); });
}

std::vector<BrowserTab> TabSet::sortedByOrderNo() const {
    return m_tabs.value();
}

std::string TabSet::countText(std::size_t count) {
    // 99 gives "99" and 100 gives "99+".
    return count < 100 ? std::to_string(count) : "99+";
}

void TabSet::reorder(const std::vector<BrowserTab>& ordered) {
    auto tabs = m_tabs.value();
    for (auto& tab : tabs) {
        const auto given =
            std::find_if(ordered.begin(), ordered.end(), [&](const BrowserTab& other) { return other.id == tab.id; });
        // A tab that the given list does not mention keeps its number.
        if (given != ordered.end()) {
            tab.orderNo = given->orderNo;
        }
    }
    // The list must be sorted again before it is published, because firstSelection, close and
    // sortedByOrderNo rely on its order.
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const BrowserTab& a, const BrowserTab& b) { return a.orderNo < b.orderNo; });
    publish(std::move(tabs));
}

void TabSet::publish(std::vector<BrowserTab> tabs) {
    // Persisting comes first because the next line moves the tabs away.
    persist(tabs);
    m_tabs.accept(std::move(tabs));
}

void TabSet::persist(const std::vector<BrowserTab>& tabs) {
    if (!m_isInitialized) {
        return;
    }
    std::vector<BrowserTabEntry> snapshot;
    snapshot.reserve(tabs.size());
    for (const BrowserTab& tab : tabs) {
        snapshot.push_back({.id = tab.id, .lastVisitedUrl = tab.lastVisitedUrl, .orderNo = tab.orderNo});
    }
    // The task owns its snapshot and a copy of the store, so later changes on the main queue do
    // not affect what it writes.
    m_writeQueue->async([store = m_store, snapshot = std::move(snapshot)] { store.replaceAll(snapshot); });
}

void TabSet::whenWritten(std::function<void()> done) const {
    // The queue is serial, so this task runs after the writes queued before it. The lambda is
    // mutable because it moves the callback on to the main queue.
    m_writeQueue->async([done = std::move(done)]() mutable { Queue::main()->async(std::move(done)); });
}

void TabSet::waitUntilWritten() const {
    // The promise is shared because a promise cannot be copied, while the queued task may need to
    // be copyable.
    auto marker = std::make_shared<std::promise<void>>();
    auto written = marker->get_future();
    m_writeQueue->async([marker] { marker->set_value(); });
    // Must not be called on the write queue itself: the marker could not run while this call
    // blocks that queue.
    written.wait();
}

} // namespace vorn
