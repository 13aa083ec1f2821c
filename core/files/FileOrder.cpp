/*
 * Sorts and filters the rows of a folder by one shared rule. comesBefore applies that rule to two
 * descriptors with a live collation, while sortRows applies it to sort keys computed beforehand;
 * the text type and the compare function are all that differ. makeSections filters first, so that
 * keys are made only for the rows that stay.
 */
#include "core/files/FileOrder.h"

#include "core/foundation/CaseFolding.h"
#include "core/foundation/NameCollation.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace vorn {
namespace {

// What an order compares, as values, so that the same rule serves the comparator on
// rows and the sort over precomputed collation keys.
template <typename Text> struct OrderKeys {
    bool isFolder;
    Text name;
    Text ext;
    std::uint64_t size;
    std::optional<FileDescriptor::Date> modified;
};

// Whether `a` comes before `b`; `compare` orders two texts (names or extensions).
template <typename Text, typename Compare>
bool keysComeBefore(const OrderKeys<Text>& a, const OrderKeys<Text>& b, OrderType order, bool ascending,
                    Compare compare) {
    // Settled before the direction is looked at, so descending order does not put files first.
    // Past this point both rows are folders or both are files, which is why testing `a` alone is
    // enough below.
    if (a.isFolder != b.isFolder) {
        return a.isFolder;
    }
    auto byName = [&](bool inDirection) {
        const auto result = compare(a.name, b.name);
        // Descending asks for a result above zero instead of negating the ascending answer. A
        // negation would call equal names "before" each other in both directions, which breaks the
        // strict ordering that sort algorithms require.
        return inDirection ? result < 0 : result > 0;
    };
    if (order == OrderType::byName) {
        return byName(ascending);
    }
    if (a.isFolder) {
        return byName(true);
    }
    switch (order) {
    case OrderType::bySize:
        return ascending ? a.size < b.size : b.size < a.size;
    case OrderType::byType: {
        const auto result = compare(a.ext, b.ext);
        return ascending ? result < 0 : result > 0;
    }
    case OrderType::byDate:
        // A missing date is compared on its own, ahead of the direction, so neither optional is
        // empty when the two are dereferenced below.
        if (a.modified.has_value() != b.modified.has_value()) {
            return a.modified.has_value();
        }
        if (!a.modified) {
            return byName(true);
        }
        return ascending ? (*a.modified < *b.modified) : (*b.modified < *a.modified);
    case OrderType::byName:
        break;
    }
    return false;
}

} // namespace

std::string_view orderName(OrderType order) {
    switch (order) {
    case OrderType::byName:
        return "byName";
    case OrderType::bySize:
        return "bySize";
    case OrderType::byType:
        return "byType";
    case OrderType::byDate:
        return "byDate";
    }
    return "byName";
}

std::optional<OrderType> orderFromNumber(std::int64_t number) {
    // The bounds follow the first and last enumerators, byName at 0 and byDate at 3; an enumerator
    // added at the end needs the upper one raised.
    if (number < 0 || number > 3) {
        return std::nullopt;
    }
    return static_cast<OrderType>(number);
}

bool comesBefore(const FileDescriptor& a, const FileDescriptor& b, OrderType order, bool ascending,
                 const NameCollation& collation) {
    // The keys only view the descriptors' strings, so they must not outlive this call.
    const OrderKeys<std::string_view> keysA{a.isFolder, a.name, a.ext, a.size, a.modified};
    const OrderKeys<std::string_view> keysB{b.isFolder, b.name, b.ext, b.size, b.modified};
    return keysComeBefore(keysA, keysB, order, ascending,
                          [&](std::string_view x, std::string_view y) { return collation.compare(x, y); });
}

std::vector<FileDescriptor> sortRows(std::vector<FileDescriptor> rows, OrderType order, bool ascending) {
    const NameCollation collation;
    std::vector<OrderKeys<std::string>> keys;
    keys.reserve(rows.size());
    for (const auto& row : rows) {
        // One key per row replaces a collation at each comparison of the sort. The extension's key
        // is left empty for the other orders, which never read it.
        keys.push_back({row.isFolder, collation.sortKey(row.name),
                        order == OrderType::byType ? collation.sortKey(row.ext) : std::string(), row.size,
                        row.modified});
    }
    // Positions are sorted instead of rows, so that keys[i] goes on belonging to rows[i]. Sizes
    // 30, 10, 20 in ascending order turn positions 0, 1, 2 into 1, 2, 0.
    std::vector<std::size_t> positions(rows.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        return keysComeBefore(keys[a], keys[b], order, ascending,
                              [](const std::string& x, const std::string& y) { return x.compare(y); });
    });
    std::vector<FileDescriptor> sorted;
    sorted.reserve(rows.size());
    for (const auto position : positions) {
        // Each position occurs exactly once, so no row is read after it was moved from.
        sorted.push_back(std::move(rows[position]));
    }
    return sorted;
}

std::vector<FileDescriptor> filterRows(const std::vector<FileDescriptor>& rows, std::string_view searchText) {
    if (searchText.empty()) {
        return rows;
    }
    // The search text is folded once here, not again for each row.
    const auto folded = foldCase(searchText);
    std::vector<FileDescriptor> kept;
    for (const auto& row : rows) {
        if (containsFolded(row.name, folded)) {
            kept.push_back(row);
        }
    }
    return kept;
}

FileSectionModel makeSections(const std::vector<FileDescriptor>& rows, OrderType order, bool ascending,
                              std::string_view searchText) {
    return FileSectionModel{sortRows(filterRows(rows, searchText), order, ascending)};
}

} // namespace vorn
