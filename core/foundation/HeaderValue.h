#pragma once

#include <string_view>

namespace vorn {

/// `text` without the spaces and tabs that HTTP allows around a header value or between
/// its list items.
[[nodiscard]] std::string_view trimmedHeaderValue(std::string_view text);

} // namespace vorn
