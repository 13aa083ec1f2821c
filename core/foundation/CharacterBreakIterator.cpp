/*
 * Builds one ICU iterator per thread on first use and lends it out; the thread keeps ownership,
 * and a failed creation is remembered as null.
 */
#include "core/foundation/CharacterBreakIterator.h"

#include <memory>

namespace vorn {

icu::BreakIterator* characterBreakIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

} // namespace vorn
