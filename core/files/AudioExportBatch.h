#pragma once

#include "core/player/AudioTrackExport.h"
#include "core/services/Alert.h"
#include "core/services/Analytics.h"
#include "core/services/ProgressOverlay.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

enum class AudioExportFormat { m4a, mp3 };

/// The media steps of one export, blocking, run on the pool. `media()` gives the real
/// ones (AudioTrackExport and AudioHelper); tests give fakes.
struct AudioExportSteps {
    std::function<AudioTrackExport::Result(const std::filesystem::path& video, const std::filesystem::path& m4a)>
        exportM4a;
    std::function<bool(const std::filesystem::path& source, const std::filesystem::path& wav)> convertToWav;
    std::function<bool(const std::filesystem::path& wav, const std::filesystem::path& mp3)> convertWavToMp3;

    [[nodiscard]] static AudioExportSteps media();
};

/// What a batch tells the screen that started it, on the main queue. The screen passes
/// calls that do nothing once it is gone; the batch goes on regardless and always
/// dismisses its overlay.
struct AudioExportScreen {
    std::function<void()> folderChanged;
    std::function<void(Alert)> presentAlert;
};

/// Saves the sound of videos as audio files beside them, one file after another: the
/// progress overlay shows "k/n" from two files on, "Audio Exported" {type} is sent at each
/// file's start, and the first failure stops the batch with "Audio export failed" and its
/// message ("No tracks found." for a video without sound, else "Error occured while
/// exporting audio."). M4A copies the first audio track; MP3 makes that M4A as a work file
/// in Caches, decodes it to WAV and encodes the MP3, and a failed encoding fails the file.
/// Work files have names of their own per file and are removed after it. Each result is
/// written under a temporary name in the folder and claimed as "clip.m4a", or the first
/// free "clip(k).m4a", never replacing a file. The folder is the one given at the start.
class AudioExportBatch : public std::enable_shared_from_this<AudioExportBatch> {
public:
    struct Dependencies {
        std::shared_ptr<Analytics> analytics;
        AudioExportSteps steps = AudioExportSteps::media();
        /// Where the MP3 export keeps its work files.
        std::filesystem::path caches;
    };

    /// Exports `videos` from `index` on into `folder`; nothing happens (no overlay) for an
    /// empty list or an index beyond it. Main queue; the media work runs on the pool.
    static void start(std::vector<std::filesystem::path> videos, std::size_t index, AudioExportFormat format,
                      std::filesystem::path folder, AudioExportScreen screen, Dependencies dependencies);

    /// What one export ended with: the path of the audio file, or the alert's message.
    using FileResult = tl::expected<std::filesystem::path, std::string>;

    /// Exports one video into `folder`, blocking. Any thread but the main queue.
    [[nodiscard]] static FileResult exportFile(const std::filesystem::path& video, AudioExportFormat format,
                                               const std::filesystem::path& folder, const Dependencies& dependencies);

private:
    AudioExportBatch(std::vector<std::filesystem::path> videos, AudioExportFormat format, std::filesystem::path folder,
                     AudioExportScreen screen, Dependencies dependencies);
    void exportNext(std::size_t index);
    void finished(std::size_t index, FileResult result);

    std::vector<std::filesystem::path> m_videos;
    AudioExportFormat m_format;
    std::filesystem::path m_folder;
    AudioExportScreen m_screen;
    Dependencies m_dependencies;
    std::shared_ptr<ProgressOverlayHold> m_hold;
};

} // namespace vorn
