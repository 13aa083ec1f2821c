#pragma once

#include "core/foundation/Url.h"

#include <gtest/gtest.h>

namespace vorn::test {

/// The URL of `text`; a test failure (and some file URL) when it does not parse.
inline Url parsedUrl(std::string_view text) {
    auto parsed = Url::parse(text);
    if (!parsed) {
        ADD_FAILURE() << "does not parse: " << text;
        return Url::fileUrl("/");
    }
    return *parsed;
}

} // namespace vorn::test
