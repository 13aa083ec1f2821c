#pragma once

#include "core/browser/BookmarkEntryStore.h"
#include "core/browser/HistoryEntryStore.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// Where a suggestion row comes from.
enum class BrowserSuggestionItemType { history, bookmark, search };

/// One row of the address bar's suggestion list.
struct BrowserSuggestionItem {
    /// The suggestion, or the page's title (its URL when the title is empty).
    std::string title;
    /// The page's URL; none for a web suggestion.
    std::optional<std::string> url;
    BrowserSuggestionItemType type = BrowserSuggestionItemType::search;

    bool operator==(const BrowserSuggestionItem&) const = default;
};

/// The kinds of list, in the order their sections stand.
enum class BrowserSuggestionSection { suggestions = 0, history = 1, bookmarks = 2 };

/// The suggestion list's three lists (web suggestions, matching history, matching
/// bookmarks) and its sections: only a non-empty list forms one, in that order, so
/// section index i names the i-th non-empty list. Main queue (the stores are read there).
class BrowserSuggestions {
public:
    static constexpr std::int64_t MAX_MATCHES = 3;
    static constexpr std::size_t MAX_SEARCH_SUGGESTIONS = 5;

    BrowserSuggestions(const HistoryEntryStore& history, const BookmarkEntryStore& bookmarks);

    /// `text` without whitespace and line breaks around it.
    [[nodiscard]] static std::string trimmed(std::string_view text);

    void clear();
    /// Replaces the history and bookmark lists with the three newest pages of each whose
    /// title or URL holds `trimmedText` (ignoring case); the web suggestions stay.
    void updateMatches(std::string_view trimmedText);
    void setHistoryAndBookmarks(std::vector<BrowserSuggestionItem> history,
                                std::vector<BrowserSuggestionItem> bookmarks);
    /// Replaces the web suggestions with the first five of `suggestions`.
    void setSearchSuggestions(const std::vector<std::string>& suggestions);
    /// Applies an answer for `query` only while the field is being edited and its text,
    /// trimmed, is still `query`; true when applied. Older answers are dropped.
    bool applySearchSuggestions(std::string_view query, const std::vector<std::string>& suggestions,
                                std::string_view currentText, bool isEditing);

    [[nodiscard]] std::size_t sectionCount() const;
    /// The kind of list at section `index`; none out of range.
    [[nodiscard]] std::optional<BrowserSuggestionSection> section(std::size_t index) const;
    [[nodiscard]] std::size_t rowCount(std::size_t section) const;
    /// "Suggestions", "History" or "Bookmarks"; none out of range.
    [[nodiscard]] std::optional<std::string> headerTitle(std::size_t section) const;
    /// The row's item; none out of range.
    [[nodiscard]] std::optional<BrowserSuggestionItem> item(std::size_t section, std::size_t row) const;
    /// The row's symbol: "magnifyingglass" without a URL, "bookmark" in the bookmarks
    /// section, "clock" elsewhere.
    [[nodiscard]] static std::string iconName(const BrowserSuggestionItem& item, BrowserSuggestionSection section);

    [[nodiscard]] const std::vector<BrowserSuggestionItem>& suggestionItems() const { return m_suggestionItems; }
    [[nodiscard]] const std::vector<BrowserSuggestionItem>& historyItems() const { return m_historyItems; }
    [[nodiscard]] const std::vector<BrowserSuggestionItem>& bookmarkItems() const { return m_bookmarkItems; }

private:
    [[nodiscard]] const std::vector<BrowserSuggestionItem>* list(std::size_t section) const;

    const HistoryEntryStore& m_history;
    const BookmarkEntryStore& m_bookmarks;
    std::vector<BrowserSuggestionItem> m_suggestionItems;
    std::vector<BrowserSuggestionItem> m_historyItems;
    std::vector<BrowserSuggestionItem> m_bookmarkItems;
};

} // namespace vorn
