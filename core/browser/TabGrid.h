#pragma once

#include "core/browser/TabSet.h"

#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// The rules of the tab grid without its widgets: the cards in tab order, their size,
/// the text under each, where the first showing scrolls to, and reordering by a drop.
/// Pure functions; main queue for those that change the tab set.
namespace TabGrid {

/// Cards per row: the desktop uses the wide layout.
inline constexpr int CARDS_PER_ROW = 3;
/// The gap around and between cards.
inline constexpr double SPACING = 10;

struct CardSize {
    double width = 0;
    double height = 0;
    bool operator==(const CardSize&) const = default;
};

/// Cards of a grid `viewWidth` wide: (W − 10 (n + 1)) / n wide, 1.16 times that high.
[[nodiscard]] CardSize cardSize(double viewWidth, int perRow = CARDS_PER_ROW);

/// The cards, in tab order (order numbers ascending, equal ones as they came).
[[nodiscard]] std::vector<BrowserTab> cards(const std::vector<BrowserTab>& tabs);

/// The text under a card: the page title when it has one; "New tab" for a tab that
/// never loaded a page; else the host of its current URL, or of the last one it visited
/// ("" for a URL without host).
[[nodiscard]] std::string siteText(const std::string& title, const std::optional<std::string>& currentUrl,
                                   const std::optional<std::string>& lastVisitedUrl);

/// The position of the selected tab's card, for the first showing to centre it; none
/// when `selectedId` names no card.
[[nodiscard]] std::optional<std::size_t> scrollTarget(const std::vector<BrowserTab>& cards,
                                                      const std::string& selectedId);

/// The tabs with the order numbers a drop of `source` onto the card of `destination`
/// gives: moving towards the front shifts the tabs from the destination on back by one,
/// towards the back (or onto itself) those up to it forward by one, and the source takes
/// the destination's number. Numbers stay distinct and the other tabs keep their
/// relative order. Numbers at the 64-bit limit are first renumbered 1 … n in order. None
/// when either tab is not open.
[[nodiscard]] std::optional<std::vector<BrowserTab>>
dropOrder(const std::vector<BrowserTab>& tabs, const std::string& source, const std::string& destination);

/// Applies a drop to `tabs` (which publishes and saves the new order). False, and
/// nothing changed, without a destination card or when either tab is not open.
bool performTabDrop(TabSet& tabs, const std::string& source, const std::optional<std::string>& destination);

} // namespace TabGrid
} // namespace vorn
