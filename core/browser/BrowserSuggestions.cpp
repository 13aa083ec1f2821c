/*
 * Builds the address bar's suggestion list from web suggestions handed in and from history and
 * bookmark matches read from the stores. The three lists are replaced separately, so a late web
 * answer does not disturb the stored matches. Section numbers are not stored: each query about a
 * section goes through one look-up that skips empty lists, so a section's number can change
 * whenever a list is filled or emptied.
 */
#include "core/browser/BrowserSuggestions.h"

#include "core/foundation/Localized.h"

#include <array>

namespace vorn {
namespace {

// These are all single ASCII bytes, so trimming cannot cut a multi-byte UTF-8 character in two.
constexpr std::string_view WHITESPACE = " \t\n\r\v\f";

template <typename Entry>
std::vector<BrowserSuggestionItem> itemsOf(const std::vector<Entry>& entries, BrowserSuggestionItemType type) {
    std::vector<BrowserSuggestionItem> items;
    for (const Entry& entry : entries) {
        // The row shows the URL in place of an empty title, so that it never appears blank for a
        // page that has a URL.
        items.push_back({.title = entry.title.empty() ? entry.url : entry.title, .url = entry.url, .type = type});
    }
    return items;
}

} // namespace

BrowserSuggestions::BrowserSuggestions(const HistoryEntryStore& history, const BookmarkEntryStore& bookmarks)
    : m_history(history), m_bookmarks(bookmarks) {}

std::string BrowserSuggestions::trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(WHITESPACE);
    // Text that is empty or all whitespace ends here; going on would pass npos to substr, which
    // throws.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(WHITESPACE);
    // Both positions are inclusive, hence the one added: for " ab " they are 1 and 2, giving a
    // length of 2.
    return std::string(text.substr(first, last - first + 1));
}

void BrowserSuggestions::clear() {
    m_suggestionItems.clear();
    m_historyItems.clear();
    m_bookmarkItems.clear();
}

void BrowserSuggestions::updateMatches(std::string_view trimmedText) {
    setHistoryAndBookmarks(
        itemsOf(m_history.matching(trimmedText, MAX_MATCHES), BrowserSuggestionItemType::history),
        itemsOf(m_bookmarks.matching(trimmedText, MAX_MATCHES), BrowserSuggestionItemType::bookmark));
}

void BrowserSuggestions::setHistoryAndBookmarks(std::vector<BrowserSuggestionItem> history,
                                                std::vector<BrowserSuggestionItem> bookmarks) {
    m_historyItems = std::move(history);
    m_bookmarkItems = std::move(bookmarks);
}

void BrowserSuggestions::setSearchSuggestions(const std::vector<std::string>& suggestions) {
    m_suggestionItems.clear();
    // The old suggestions are already gone, so an empty answer removes the web section and moves
    // the later sections up by one.
    for (std::size_t index = 0; index < suggestions.size() && index < MAX_SEARCH_SUGGESTIONS; ++index) {
        m_suggestionItems.push_back(
            {.title = suggestions[index], .url = std::nullopt, .type = BrowserSuggestionItemType::search});
    }
}

bool BrowserSuggestions::applySearchSuggestions(std::string_view query, const std::vector<std::string>& suggestions,
                                                std::string_view currentText, bool isEditing) {
    // Only the current text is trimmed here, so the query must have been trimmed when it was sent;
    // one with spaces around it would never match. On a mismatch the present suggestions stay as
    // they are.
    if (!isEditing || trimmed(currentText) != query) {
        return false;
    }
    setSearchSuggestions(suggestions);
    return true;
}

const std::vector<BrowserSuggestionItem>* BrowserSuggestions::list(std::size_t section) const {
    const std::array<const std::vector<BrowserSuggestionItem>*, 3> lists = {&m_suggestionItems, &m_historyItems,
                                                                            &m_bookmarkItems};
    std::size_t index = 0;
    for (const auto* candidate : lists) {
        // The index advances only for non-empty lists, because the test for emptiness comes first.
        // With no web suggestions, two history rows and one bookmark, section 0 is history and
        // section 1 is bookmarks.
        if (!candidate->empty() && index++ == section) {
            return candidate;
        }
    }
    return nullptr;
}

std::size_t BrowserSuggestions::sectionCount() const {
    // This must count the same lists that the section look-up accepts, or the screen would ask for
    // sections that do not exist.
    return static_cast<std::size_t>(!m_suggestionItems.empty()) + static_cast<std::size_t>(!m_historyItems.empty()) +
           static_cast<std::size_t>(!m_bookmarkItems.empty());
}

std::optional<BrowserSuggestionSection> BrowserSuggestions::section(std::size_t index) const {
    const auto* found = list(index);
    // The kind is told by the address of the member list, not by its contents; a null result for
    // an index out of range equals none of the three and falls through to none.
    if (found == &m_suggestionItems) {
        return BrowserSuggestionSection::suggestions;
    }
    if (found == &m_historyItems) {
        return BrowserSuggestionSection::history;
    }
    if (found == &m_bookmarkItems) {
        return BrowserSuggestionSection::bookmarks;
    }
    return std::nullopt;
}

std::size_t BrowserSuggestions::rowCount(std::size_t section) const {
    const auto* found = list(section);
    return found ? found->size() : 0;
}

std::optional<std::string> BrowserSuggestions::headerTitle(std::size_t index) const {
    const auto kind = section(index);
    if (!kind) {
        return std::nullopt;
    }
    switch (*kind) {
    case BrowserSuggestionSection::suggestions:
        return Localized::suggestions();
    case BrowserSuggestionSection::history:
        return Localized::history();
    case BrowserSuggestionSection::bookmarks:
        return Localized::bookmarks();
    }
    return std::nullopt;
}

std::optional<BrowserSuggestionItem> BrowserSuggestions::item(std::size_t section, std::size_t row) const {
    const auto* found = list(section);
    // Rows are checked as well as sections, so an index kept from before a list shrank gives none
    // instead of reading past its end.
    if (!found || row >= found->size()) {
        return std::nullopt;
    }
    return (*found)[row];
}

std::string BrowserSuggestions::iconName(const BrowserSuggestionItem& item, BrowserSuggestionSection section) {
    // The missing URL is tested first, so a web suggestion gets the magnifying glass whatever
    // section is passed.
    if (!item.url) {
        return "magnifyingglass";
    }
    return section == BrowserSuggestionSection::bookmarks ? "bookmark" : "clock";
}

} // namespace vorn
