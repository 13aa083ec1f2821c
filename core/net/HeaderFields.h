#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// Header-name helpers shared by requests and responses. Pure functions, any thread.
namespace HeaderFields {

/// True when both names are equal ignoring ASCII case (HTTP/2 sends lower-case names).
[[nodiscard]] bool namesEqual(std::string_view a, std::string_view b);
/// The first field named `name` (case ignored).
[[nodiscard]] std::optional<std::string> find(const HeaderList& headers, std::string_view name);
/// A decimal number without sign, spaces or overflow; none otherwise.
[[nodiscard]] std::optional<std::int64_t> parseNonNegative(std::string_view text);
/// True when `name` is a valid field name and `value` holds no CR, LF or NUL.
[[nodiscard]] bool isSendable(std::string_view name, std::string_view value);

} // namespace HeaderFields
} // namespace vorn::net
