#pragma once

#include <unicode/brkiter.h>

namespace vorn {

/// This thread's break iterator over user-perceived characters (grapheme clusters, root
/// locale), made once per thread because making one costs more than using it; none when
/// ICU cannot make it. A caller sets its text and is done with it before anything else on
/// the thread uses it. For foundation's text helpers.
[[nodiscard]] icu::BreakIterator* characterBreakIterator();

} // namespace vorn
