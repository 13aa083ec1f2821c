#pragma once

#include <compare>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

/// The order in which people expect file names: the collation of the process's locale (the
/// common order of all languages under the C locale), numbers compared by their value
/// ("a9" before "a10"), letters compared without case first and case breaking the tie
/// ("alpha" before "Beta", "a" before "A"). Text that is not UTF-8 is compared with its
/// bad bytes as U+FFFD. One instance serves one thread at a time; make one per thread
/// or per sort (cheap: a clone of one prototype made once per process).
class NameCollation {
public:
    NameCollation();
    ~NameCollation();
    NameCollation(NameCollation&&) noexcept;
    NameCollation& operator=(NameCollation&&) noexcept;

    /// `equivalent` when the collation holds the names equal (canonically equivalent
    /// spellings, or identical names); falls back to byte order when ICU is unavailable.
    [[nodiscard]] std::weak_ordering compare(std::string_view a, std::string_view b) const;
    /// Bytes whose order (as `std::string` compares them) is the order of `compare`, for
    /// sorting many names: each name is read once.
    [[nodiscard]] std::string sortKey(std::string_view name) const;

private:
    struct Collator;
    std::unique_ptr<Collator> m_collator;
};

/// `NameCollation::compare` with a collation of the calling thread. Any thread.
[[nodiscard]] std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b);

} // namespace vorn
