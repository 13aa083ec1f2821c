#pragma once

#include <cstdint>

namespace vorn {

/// The kinds of record in the object database. A write names the kinds it touches so
/// that only their observers hear of it.
enum class RecordKind : std::uint32_t {
    downloadEntry = 1U << 0, // DownloadEntry with its RequestEntry parts
    browserTabEntry = 1U << 1,
    bookmarkEntry = 1U << 2,
    historyEntry = 1U << 3,
};

/// A set of record kinds. A plain value; any thread.
class RecordKinds {
public:
    constexpr RecordKinds() = default;
    // Implicit, so that one kind reads as a set of one.
    constexpr RecordKinds(RecordKind kind) : m_bits(static_cast<std::uint32_t>(kind)) {}

    [[nodiscard]] constexpr bool empty() const { return m_bits == 0; }
    [[nodiscard]] constexpr bool intersects(RecordKinds other) const { return (m_bits & other.m_bits) != 0; }
    [[nodiscard]] constexpr bool contains(RecordKind kind) const { return intersects(kind); }
    constexpr RecordKinds& operator|=(RecordKinds other) {
        m_bits |= other.m_bits;
        return *this;
    }
    friend constexpr RecordKinds operator|(RecordKinds a, RecordKinds b) { return a |= b; }
    friend constexpr bool operator==(RecordKinds a, RecordKinds b) = default;

private:
    std::uint32_t m_bits = 0;
};

constexpr RecordKinds operator|(RecordKind a, RecordKind b) {
    return RecordKinds(a) | RecordKinds(b);
}

} // namespace vorn
