/*
 * Checks containsIgnoringCase as a plain substring search over Latin, Greek and Cyrillic text.
 */
#include "core/foundation/CaseFolding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

TEST(CaseFoldingTest, ContainsIgnoresCaseInEveryScript) {
    struct Case {
        std::string text;
        std::string part;
        bool found;
    };
    // One letter may match two, as ß does SS, so byte lengths need not agree. A percent sign is an
    // ordinary character, and bytes that are not UTF-8 neither stop the search nor lose their own
    // match.
    const std::vector<Case> cases = {
        {"äpfel", "ÄPFEL", true},          {"Straße", "STRASSE", true}, {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"Привет, мир", "МИР", true},      {"abc", "", true},           {"", "a", false},
        {"apple", "apples", false},        {"a%b", "%", true},          {"ab", "%", false},
        {"bad \xFF bytes", "BYTES", true}, {"\xC3", "\xC3", true},      {"I", "i", true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(containsIgnoringCase(each.text, each.part), each.found) << each.text << " / " << each.part;
    }
}

} // namespace
} // namespace vorn
