#pragma once

#include "core/files/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorn {

class NameCollation;

/// The file manager's orders; the number is what the "fileOrdering" setting stores.
enum class OrderType { byName = 0, bySize = 1, byType = 2, byDate = 3 };

/// "byName", "bySize", "byType" or "byDate".
[[nodiscard]] std::string_view orderName(OrderType order);
/// The order a stored number stands for; none outside 0...3.
[[nodiscard]] std::optional<OrderType> orderFromNumber(std::int64_t number);

/// Whether `a` comes before `b`. Folders come before files in every order and direction.
/// By name, folders and files in the chosen direction; by size, type or date, folders by
/// name ascending and files by size, by extension (compared like names) or by date in the
/// chosen direction, dated files before undated ones in both directions and undated
/// files by name ascending. Names are compared by `collation`. Nothing else breaks a
/// tie: rows it holds equal keep their listing order under a stable sort.
[[nodiscard]] bool comesBefore(const FileDescriptor& a, const FileDescriptor& b, OrderType order, bool ascending,
                               const NameCollation& collation);

/// The one section of a file manager folder: its rows in display order.
struct FileSectionModel {
    std::vector<FileDescriptor> items;
};

/// `rows` in `order` and direction by a stable sort (each name's collation read once).
[[nodiscard]] std::vector<FileDescriptor> sortRows(std::vector<FileDescriptor> rows, OrderType order, bool ascending);
/// The rows whose name holds `searchText` when case is ignored, in their order; all
/// rows for an empty text.
[[nodiscard]] std::vector<FileDescriptor> filterRows(const std::vector<FileDescriptor>& rows,
                                                     std::string_view searchText);
/// The rows kept by the search, sorted: `sortRows(filterRows(...))` (sorting first and
/// filtering after gives the same rows, which is what a search keystroke does).
[[nodiscard]] FileSectionModel makeSections(const std::vector<FileDescriptor>& rows, OrderType order, bool ascending,
                                            std::string_view searchText);

} // namespace vorn
