/*
 * Computes the tab grid's layout, card texts and drop results from values passed in. Sorting works
 * on copies, so the caller's tabs stay as they were. A drop runs in two steps: new order numbers
 * are computed first, and only a valid result is handed to the tab set, which matches it by id.
 */
#include "core/browser/TabGrid.h"

#include "core/foundation/Localized.h"
#include "core/foundation/Url.h"

#include <algorithm>
#include <limits>

namespace vorn::TabGrid {
namespace {

std::vector<BrowserTab> sortedByOrderNo(std::vector<BrowserTab> tabs) {
    std::stable_sort(tabs.begin(), tabs.end(),
                     [](const BrowserTab& a, const BrowserTab& b) { return a.orderNo < b.orderNo; });
    return tabs;
}

std::string hostOf(const std::string& url) {
    const auto parsed = Url::parse(url);
    // A URL that does not parse and one without a host both give the empty string.
    return parsed && parsed->host() ? *parsed->host() : std::string();
}

} // namespace

CardSize cardSize(double viewWidth, int perRow) {
    // There is one more gap than cards. A view 340 wide with 3 per row leaves 340 - 40 = 300, so
    // each card is 100 wide and 116 high.
    const double width = (viewWidth - SPACING * (perRow + 1)) / perRow;
    return {.width = width, .height = 1.16 * width};
}

std::vector<BrowserTab> cards(const std::vector<BrowserTab>& tabs) {
    return sortedByOrderNo(tabs);
}

std::string siteText(const std::string& title, const std::optional<std::string>& currentUrl,
                     const std::optional<std::string>& lastVisitedUrl) {
    if (!title.empty()) {
        return title;
    }
    // The last visited URL decides whether the tab counts as new, even when a current URL is
    // given.
    if (!lastVisitedUrl) {
        return Localized::newTab();
    }
    return hostOf(currentUrl ? *currentUrl : *lastVisitedUrl);
}

std::optional<std::size_t> scrollTarget(const std::vector<BrowserTab>& cards, const std::string& selectedId) {
    const auto found =
        std::find_if(cards.begin(), cards.end(), [&](const BrowserTab& tab) { return tab.id == selectedId; });
    if (selectedId.empty() || found == cards.end()) {
        return std::nullopt;
    }
    // The index refers to the list passed in, so that must be the list the grid shows.
    return static_cast<std::size_t>(found - cards.begin());
}

std::optional<std::vector<BrowserTab>> dropOrder(const std::vector<BrowserTab>& tabs, const std::string& source,
                                                 const std::string& destination) {
    auto sorted = sortedByOrderNo(tabs);
    const auto find = [&](const std::string& id) {
        return std::find_if(sorted.begin(), sorted.end(), [&](const BrowserTab& tab) { return tab.id == id; });
    };
    // Both ids are checked before any number changes, so the lookups below can be dereferenced.
    if (find(source) == sorted.end() || find(destination) == sorted.end()) {
        return std::nullopt;
    }
    // Shifting every number by one must not overflow: numbers at either limit are first
    // made 1 … n in the order they stand.
    const bool atLimit = std::any_of(sorted.begin(), sorted.end(), [](const BrowserTab& tab) {
        return tab.orderNo == std::numeric_limits<std::int64_t>::max() ||
               tab.orderNo == std::numeric_limits<std::int64_t>::min();
    });
    if (atLimit) {
        std::int64_t next = 1;
        for (auto& tab : sorted) {
            tab.orderNo = next++;
        }
    }
    const auto target = find(destination);
    const auto moved = find(source);
    // Both numbers are copied before the loops, which change the entries they come from.
    const std::int64_t d = target->orderNo;
    const std::int64_t s = moved->orderNo;
    const auto i = static_cast<std::size_t>(target - sorted.begin());
    // Towards the front: with tabs A1 B2 C3 D4, dropping D on B shifts B, C and D to 3, 4 and 5,
    // then D takes 2, giving A D B C.
    if (d < s) {
        for (std::size_t k = i; k < sorted.size(); ++k) {
            sorted[k].orderNo += 1;
        }
    } else {
        // Towards the back: with A1 B2 C3, dropping A on C shifts them to 0, 1 and 2, then A takes
        // 3, giving B C A. This is how numbers reach 0 and below.
        for (std::size_t k = 0; k <= i; ++k) {
            sorted[k].orderNo -= 1;
        }
    }
    // Set last, because the loops may have shifted the source too. The vector is not sorted again,
    // so its positions still show the old order.
    find(source)->orderNo = d;
    return sorted;
}

bool performTabDrop(TabSet& tabs, const std::string& source, const std::optional<std::string>& destination) {
    if (!destination) {
        return false;
    }
    auto ordered = dropOrder(tabs.tabs().value(), source, *destination);
    if (!ordered) {
        return false;
    }
    tabs.reorder(*ordered);
    return true;
}

} // namespace vorn::TabGrid
