/*
 * Derives everything a download row displays from one plain input value, without reading settings
 * or the network itself. The status picks the visibility flags and the button, then exactly one of
 * the two text builders runs: the speed line for an active download, the status word for any
 * other. Equal inputs under the same language therefore give equal rows, which can be compared to
 * skip a redraw.
 */
#include "core/downloads/DownloadRowState.h"

#include "core/foundation/ByteCountFormatter.h"
#include "core/foundation/Localized.h"

#include <cmath>
#include <numeric>

namespace vorn {
namespace {

std::string countText(std::int64_t bytes) {
    return bytes == 0 ? std::string("0") : ByteCountFormatter::fileString(bytes);
}

// The merge's progress as a whole percent, cut (not rounded) and held to 0...100.
int wholePercent(float fraction) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(fraction > 0)) {
        return 0;
    }
    // 0.425 becomes 42.5 and then 42. The upper bound is tested while the value is still a float,
    // because converting one that is too large for an int is undefined.
    const float percent = std::floor(fraction * 100.0F);
    return percent >= 100.0F ? 100 : static_cast<int>(percent);
}

} // namespace

std::string downloadStatusText(DownloadStatus status, float finishProgress) {
    switch (status) {
    case DownloadStatus::active:
        return {};
    case DownloadStatus::connecting:
        return Localized::connecting();
    case DownloadStatus::paused:
        return Localized::paused();
    case DownloadStatus::fail:
        return Localized::failed();
    case DownloadStatus::finishing:
        return Localized::finalizing() + " (" + std::to_string(wholePercent(finishProgress)) + "%)";
    case DownloadStatus::completed:
        return Localized::completed();
    }
    return {};
}

std::string downloadProgressText(const DownloadRowInput& input) {
    // All three conditions are needed: while bytes still arrive, the speed line stays even if no
    // Wi-Fi address is reported.
    if (input.bytesPerSecond == 0 && input.downloadOverWifi && !input.hasWifiAddress) {
        return Localized::waitingForWifi();
    }
    // The 64-bit start value makes the whole sum 64-bit. Parts of 10 and 20 bytes count as 30, and
    // no parts at all count as 0.
    const std::int64_t written = std::accumulate(input.bytesWritten.begin(), input.bytesWritten.end(), std::int64_t{0});
    const std::string total = input.contentLength ? countText(*input.contentLength) : std::string("?");
    const std::string sizes = fillPlaceholders(Localized::downloadedOfTotal(),
                                               {{"{downloaded_size}", countText(written)}, {"{total_size}", total}});
    return countText(input.bytesPerSecond) + "/s (" + sizes + ")";
}

DownloadRowState makeDownloadRowState(const DownloadRowInput& input) {
    const bool active = input.status == DownloadStatus::active;
    DownloadRowState state;
    state.progressBarHidden = input.status == DownloadStatus::fail || input.status == DownloadStatus::completed ||
                              !input.contentLength.has_value();
    state.statusLabelHidden = active;
    state.activeDetailsHidden = !active;
    state.partsText = std::to_string(input.chunks);
    switch (input.status) {
    case DownloadStatus::active:
        state.buttonState = DownloadButtonState::pause;
        break;
    case DownloadStatus::paused:
    case DownloadStatus::fail:
        state.buttonState = DownloadButtonState::play;
        break;
    case DownloadStatus::connecting:
    case DownloadStatus::finishing:
    case DownloadStatus::completed:
        state.buttonState = DownloadButtonState::none;
        break;
    }
    if (active) {
        state.progressText = downloadProgressText(input);
    } else {
        state.statusText = downloadStatusText(input.status, input.finishProgress);
    }
    return state;
}

} // namespace vorn
