/*
 * Turns a download's status, sizes, speed and Wi-Fi facts into the texts, visibility flags and
 * button of its row, and compares them with a table. Each case goes through the input builder and
 * makeDownloadRowState, and the expected hidden flags are derived from the expected texts. A
 * second test calls downloadStatusText directly with merge progress outside 0 to 1.
 */
#include "core/downloads/DownloadRowState.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorn {
namespace {

using S = DownloadStatus;
using B = DownloadButtonState;

// One expected row. In the table exactly one of the two texts is non-empty for each case.
struct RowCase {
    const char* name;
    DownloadRowInput input;
    bool barHidden;
    std::string statusText;   // empty: the status label is hidden
    std::string progressText; // empty: speed line, parts and icon are hidden
    B button;
};

DownloadRowInput input(S status, std::optional<std::int64_t> length, std::int64_t speed,
                       std::vector<std::int64_t> written, bool wifiOnly = false, bool wifi = false, float finish = 0) {
    DownloadRowInput value;
    value.status = status;
    value.contentLength = length;
    value.bytesPerSecond = speed;
    value.bytesWritten = std::move(written);
    value.downloadOverWifi = wifiOnly;
    value.hasWifiAddress = wifi;
    value.finishProgress = finish;
    value.chunks = 12;
    return value;
}

TEST(DownloadRowStateTest, TextsVisibilityAndButtonFollowTheStatusSpeedAndSizes) {
    // An unknown length hides the bar while active or connecting, but a length of 0 counts as
    // known. Written bytes are summed over the parts: 20,000,000 + 15,000,000 reads 35 MB. The
    // Wi-Fi text needs the setting on, no address and a speed of 0 together; at 5 bytes/s the
    // normal line is back. Percents are cut, not rounded: 0.999 gives 99%.
    const std::vector<RowCase> table = {
        {"active with sizes", input(S::active, 120'000'000, 1'200'000, {20'000'000, 15'000'000}), false, "",
         "1.2 MB/s (35 MB of 120 MB)", B::pause},
        {"active before the first bytes, no length", input(S::active, std::nullopt, 0, {0}), true, "", "0/s (0 of ?)",
         B::pause},
        {"active with length 0", input(S::active, 0, 999, {999}), false, "", "999 bytes/s (999 bytes of 0)", B::pause},
        {"stalled, Wi-Fi only and no Wi-Fi", input(S::active, 1000, 0, {10}, true, false), false, "",
         "Waiting for Wi-Fi", B::pause},
        {"stalled, Wi-Fi only with Wi-Fi", input(S::active, 1000, 0, {10}, true, true), false, "",
         "0/s (10 bytes of 1 KB)", B::pause},
        {"stalled, setting off, no Wi-Fi", input(S::active, 1000, 0, {10}, false, false), false, "",
         "0/s (10 bytes of 1 KB)", B::pause},
        {"moving, Wi-Fi only and no Wi-Fi", input(S::active, 1000, 5, {10}, true, false), false, "",
         "5 bytes/s (10 bytes of 1 KB)", B::pause},
        {"connecting without length", input(S::connecting, std::nullopt, 0, {0}), true, "Connecting...", "", B::none},
        {"connecting with length", input(S::connecting, 5000, 0, {0}), false, "Connecting...", "", B::none},
        {"paused", input(S::paused, 5000, 300, {100}), false, "Paused", "", B::play},
        {"failed", input(S::fail, 5000, 0, {100}), true, "Failed", "", B::play},
        {"finishing", input(S::finishing, 5000, 0, {5000}, false, false, 0.42F), false, "Finalizing... (42%)", "",
         B::none},
        {"finishing nearly done", input(S::finishing, 5000, 0, {5000}, false, false, 0.999F), false,
         "Finalizing... (99%)", "", B::none},
        {"finishing done", input(S::finishing, 5000, 0, {5000}, false, false, 1.0F), false, "Finalizing... (100%)", "",
         B::none},
        {"completed", input(S::completed, 5000, 0, {5000}), true, "Completed", "", B::none},
    };
    for (const RowCase& row : table) {
        SCOPED_TRACE(row.name);
        const DownloadRowState state = makeDownloadRowState(row.input);
        EXPECT_EQ(state.progressBarHidden, row.barHidden);
        EXPECT_EQ(state.statusLabelHidden, row.statusText.empty());
        EXPECT_EQ(state.statusText, row.statusText);
        EXPECT_EQ(state.activeDetailsHidden, row.progressText.empty());
        EXPECT_EQ(state.progressText, row.progressText);
        EXPECT_EQ(state.buttonState, row.button);
        // Filled in for each status, even where activeDetailsHidden is true.
        EXPECT_EQ(state.partsText, "12");
    }
}

TEST(DownloadRowStateTest, MergeProgressOutsideItsRangeStaysAWholePercentWithinIt) {
    // Values are held within 0 and 100: -0.5 reads 0% and 1.7 reads 100%. NaN needs care of its
    // own, since its comparisons are false and converting it to an integer is undefined.
    EXPECT_EQ(downloadStatusText(S::finishing, -0.5F), "Finalizing... (0%)");
    EXPECT_EQ(downloadStatusText(S::finishing, 1.7F), "Finalizing... (100%)");
    EXPECT_EQ(downloadStatusText(S::finishing, std::numeric_limits<float>::quiet_NaN()), "Finalizing... (0%)");
}

} // namespace
} // namespace vorn
