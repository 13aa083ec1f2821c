#include "core/foundation/NameCollation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <string_view>

namespace vorn {
namespace {

// The collator of the process's locale, made once; users take clones of it, since one
// instance is not meant to be shared between threads.
const icu::Collator* prototypeCollator() {
    static const icu::Collator* collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        // The C locale's collation orders ASCII by code (every capital before "a"); without
        // a language of the user's, the common order of all languages fits a file list better.
        auto locale = icu::Locale::getDefault();
        if (std::string_view(locale.getName()) == "en_US_POSIX") {
            locale = icu::Locale::getRoot();
        }
        icu::Collator* made = icu::Collator::createInstance(locale, status);
        if (U_FAILURE(status) || made == nullptr) {
            delete made;
            return static_cast<icu::Collator*>(nullptr);
        }
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        made->setStrength(icu::Collator::TERTIARY);
        return made;
    }();
    return collator;
}

std::weak_ordering byBytes(std::string_view a, std::string_view b) {
    const int order = a.compare(b);
    return order < 0 ? std::weak_ordering::less
                     : (order > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

} // namespace

struct NameCollation::Collator {
    std::unique_ptr<icu::Collator> icu;
};

NameCollation::NameCollation() : m_collator(std::make_unique<Collator>()) {
    if (const auto* prototype = prototypeCollator()) {
        m_collator->icu.reset(prototype->clone());
    }
}

NameCollation::~NameCollation() = default;
NameCollation::NameCollation(NameCollation&&) noexcept = default;
NameCollation& NameCollation::operator=(NameCollation&&) noexcept = default;

std::weak_ordering NameCollation::compare(std::string_view a, std::string_view b) const {
    if (!m_collator || !m_collator->icu) {
        return byBytes(a, b);
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto order = m_collator->icu->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status)) {
        return byBytes(a, b);
    }
    return order == UCOL_LESS ? std::weak_ordering::less
                              : (order == UCOL_GREATER ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

std::string NameCollation::sortKey(std::string_view name) const {
    if (!m_collator || !m_collator->icu) {
        // Without ICU, `compare` is byte order, and so is the name itself as a key.
        return std::string(name);
    }
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    std::string key(64, '\0');
    auto length =
        m_collator->icu->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length =
            m_collator->icu->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    }
    // The key ends in a 0 byte, which adds nothing to the order.
    key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return key;
}

std::weak_ordering localizedStandardCompare(std::string_view a, std::string_view b) {
    thread_local const NameCollation collation;
    return collation.compare(a, b);
}

} // namespace vorn
