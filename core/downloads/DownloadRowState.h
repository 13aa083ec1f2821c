#pragma once

#include "core/downloads/DownloadStatus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// What the pause/resume button of a download row does now.
enum class DownloadButtonState {
    none,  ///< hidden and not interactive
    pause, ///< "PauseDownload": pauses the download
    play,  ///< "PlayDownload": connects the download again
};

/// Everything a download row shows, as plain values. Any thread.
struct DownloadRowInput {
    DownloadStatus status = DownloadStatus::connecting;
    std::optional<std::int64_t> contentLength;
    /// The merge's progress, 0 to 1.
    float finishProgress = 0;
    int chunks = 1;
    std::int64_t bytesPerSecond = 0;
    /// One count per part.
    std::vector<std::int64_t> bytesWritten;
    /// The setting "downloadOverWifi".
    bool downloadOverWifi = false;
    /// Whether the device has a Wi-Fi address now.
    bool hasWifiAddress = false;
};

/// The labels, their visibility and the button of a download row. Texts of hidden
/// labels are empty. Any thread.
struct DownloadRowState {
    bool progressBarHidden = true;
    bool statusLabelHidden = false;
    /// The speed and size line, the parts label and the connection icon.
    bool activeDetailsHidden = true;
    std::string partsText;
    std::string statusText;
    std::string progressText;
    DownloadButtonState buttonState = DownloadButtonState::none;

    bool operator==(const DownloadRowState&) const = default;
};

/// The row for `input`: the bar shows unless the download failed or completed or has no
/// content length; the status word shows for every status but active, the speed line,
/// the parts and the connection icon only for active; the button pauses an active
/// download and resumes a paused or failed one.
[[nodiscard]] DownloadRowState makeDownloadRowState(const DownloadRowInput& input);

/// The status word: "Connecting...", "Paused", "Failed", "Finalizing... (42%)" with the
/// merge's progress cut to a whole percent, "Completed"; empty for active.
[[nodiscard]] std::string downloadStatusText(DownloadStatus status, float finishProgress);

/// The line of an active download: "Waiting for Wi-Fi" when nothing arrives while the
/// download may only use Wi-Fi and there is none; else speed and sizes, as
/// "1.2 MB/s (35 MB of 120 MB)", with "0" for zero counts and "?" for an unknown total.
[[nodiscard]] std::string downloadProgressText(const DownloadRowInput& input);

} // namespace vorn
