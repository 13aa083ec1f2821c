/*
 * Saves and restores the set of open tabs as database rows. The whole set is rewritten in one
 * write, while a change of one tab's URL updates just its row, and reading hands back plain values
 * whose order number carries the position.
 */
#include "core/browser/BrowserTabEntryStore.h"

#include "core/store/Connection.h"

namespace vorn {

BrowserTabEntryStore::BrowserTabEntryStore(DatabasePtr database) : m_database(std::move(database)) {}

void BrowserTabEntryStore::replaceAll(const std::vector<BrowserTabEntry>& tabs) const {
    m_database->write(RecordKind::browserTabEntry, [&tabs](Connection& connection) {
        connection.execute("DELETE FROM BrowserTabEntry");
        auto insert = connection.prepare(
            "INSERT OR REPLACE INTO BrowserTabEntry (id, lastVisitedUrl, orderNo) VALUES (?1, ?2, ?3)");
        for (const BrowserTabEntry& tab : tabs) {
            // One prepared statement serves all the tabs, and SQLite refuses new bindings on a
            // statement that has been stepped until it is reset.
            insert.reset();
            insert.bind(1, tab.id).bind(2, tab.lastVisitedUrl).bind(3, tab.orderNo);
            insert.run();
        }
    });
}

bool BrowserTabEntryStore::updateUrl(std::string_view id, const std::optional<std::string>& lastVisitedUrl) const {
    return m_database->write(RecordKind::browserTabEntry, [&](Connection& connection) {
        auto update = connection.prepare("UPDATE BrowserTabEntry SET lastVisitedUrl = ?2 WHERE id = ?1");
        update.bind(1, id).bind(2, lastVisitedUrl);
        update.run();
        // SQLite counts the rows the condition matched, so storing the same URL again still gives
        // true; only an unknown id gives false.
        return connection.changes() > 0;
    });
}

std::vector<BrowserTabEntry> BrowserTabEntryStore::all() const {
    return m_database->read([](Connection& connection) {
        // Without an ORDER BY the rows come in no promised order, so a caller that needs the tabs
        // in place must sort by the order number.
        auto select = connection.prepare("SELECT id, lastVisitedUrl, orderNo FROM BrowserTabEntry");
        std::vector<BrowserTabEntry> tabs;
        while (select.next()) {
            BrowserTabEntry tab;
            tab.id = select.textOr(0, "");
            tab.lastVisitedUrl = select.optionalText(1);
            tab.orderNo = select.integerOr(2, 0);
            tabs.push_back(std::move(tab));
        }
        return tabs;
    });
}

} // namespace vorn
