/*
 * Logs lines with broken UTF-8 through Debug::log and compares what DebugCapture recorded.
 */
#include "core/foundation/Debug.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(DebugTest, LinesShowBytesThatAreNotUtf8AsReplacementCharacters) {
    // Each undecodable byte gets its own U+FFFD (EF BF BD): the cut sequence E2 82 turns into two
    // of them, not one.
    const std::pair<std::string, std::string> cases[] = {
        {"Moved /home/caf\xC3\xA9/a.bin", "Moved /home/caf\xC3\xA9/a.bin"},
        {"Moved /home/caf\xE9/a.bin", "Moved /home/caf\xEF\xBF\xBD/a.bin"},
        {"name \xFF\xFE.bin", "name \xEF\xBF\xBD\xEF\xBF\xBD.bin"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80 \xC0\xAF", "\xF0\x9F\x98\x80 \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [line, shown] : cases) {
        // Made anew for each row, so lines() holds this row's line alone.
        DebugCapture capture;
        Debug::log(line);
        EXPECT_EQ(capture.lines(), std::vector<std::string>{shown}) << testing::PrintToString(line);
    }
}

} // namespace
} // namespace vorn
