#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

/// 32-bit FNV-1 over the bytes of `text` (UTF-8 for strings): start from the offset basis
/// 2166136261, then for each byte multiply by the prime 16777619 (modulo 2^32) and XOR
/// the byte in. List rows use it as their identity, so it is one pass without allocation.
/// Any thread.
[[nodiscard]] constexpr std::uint32_t fnvHash32(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash *= 16777619u;
        hash ^= static_cast<std::uint8_t>(c);
    }
    return hash;
}

} // namespace vorn
