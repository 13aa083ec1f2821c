#pragma once

#include <cstdint>

namespace vorn {

class Connection;

/// The layout of the database file. Used by `Database` on its writer connection when it
/// opens the file.
namespace Schema {

/// The schema version kept in the file's `PRAGMA user_version`.
inline constexpr std::int64_t VERSION = 5;

/// Brings the file to the current layout inside one transaction: the tables and indexes
/// that are missing are made, and a file of an older version is migrated (the columns
/// that later versions added are added, old rows read their defaults) and marked with
/// `VERSION`. A file of a newer version is used as it is.
void prepare(Connection& connection);

/// The version the file holds.
[[nodiscard]] std::int64_t storedVersion(Connection& connection);

} // namespace Schema
} // namespace vorn
