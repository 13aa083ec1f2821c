/*
 * Checks the text formatPlayerTime gives for a position in seconds and the titles
 * playbackRateTitle gives for the entries of PLAYBACK_RATES.
 */
#include "core/player/PlayerTimeFormat.h"

#include "core/player/PlaybackRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vorn;

namespace {

TEST(PlayerTimeFormatTest, minutesAndSecondsUpToAnHourThenHours) {
    struct Case {
        double seconds;
        const char* text;
    };
    // The hour form starts only above 3600: exactly 3600 still reads 60:00, while 3600.5 reads
    // 01:00:00, so the form is chosen before the fraction is dropped. Negative, NaN and infinite
    // positions all read as zero.
    for (const auto& c : {Case{0, "00:00"}, Case{5.9, "00:05"}, Case{65, "01:05"}, Case{3600, "60:00"},
                          Case{3600.5, "01:00:00"}, Case{3601, "01:00:01"}, Case{3725, "01:02:05"}, Case{-3, "00:00"},
                          Case{std::nan(""), "00:00"}, Case{std::numeric_limits<double>::infinity(), "00:00"}}) {
        EXPECT_EQ(formatPlayerTime(c.seconds), c.text) << c.seconds;
    }
}

TEST(PlayerTimeFormatTest, rateTitlesAreTheShortestDecimalWithOneFractionalDigit) {
    std::vector<std::string> titles;
    for (const float rate : PLAYBACK_RATES) {
        titles.push_back(playbackRateTitle(rate));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"0.5x", "1.0x", "1.25x", "1.5x", "2.0x"}));
}

} // namespace
