#pragma once

#include "core/foundation/Queue.h"

#include <filesystem>
#include <functional>

namespace vorn {

/// Turns the sound of a media file into an MP3 file in two steps: decoding into a WAV file
/// (`WavFormat`: 44,100 Hz, stereo, 16-bit, samples from byte 4,096), then encoding that
/// file. No state and no instances. The synchronous forms block the calling thread for
/// the length of the conversion and must not be called on the main queue; the
/// asynchronous forms do the work on `Queue::global()` and report on the queue given.
/// Calls share nothing and may run at the same time.
class AudioHelper {
public:
    AudioHelper() = delete;

    using Completion = std::function<void(bool succeeded)>;

    /// Decodes the first audio stream of `source` (any audio or video file with sound)
    /// into a WAV file at `destination`, replacing an existing file. True when the whole
    /// source was written. False on every failure (unreadable or damaged source, no audio
    /// stream, no decoder, a write error); nothing is then left under `destination`'s name
    /// and an existing file there stays as it was.
    [[nodiscard]] static bool convertToWav(const std::filesystem::path& source,
                                           const std::filesystem::path& destination);

    /// Encodes the samples of a WAV file written by `convertToWav` (everything from byte
    /// 4,096 to the end, in whole frames) into an MP3 file at `destination` with the
    /// encoder's defaults, replacing an existing file. True when the file was finished.
    /// False when the WAV file cannot be read, the destination cannot be written or the
    /// encoder fails; the partial MP3 is removed then, so a failed encoding is never
    /// taken for a finished file (an existing destination stays as it was).
    [[nodiscard]] static bool convertWavToMp3(const std::filesystem::path& wav,
                                              const std::filesystem::path& destination);

    /// `convertToWav` on the global pool; `completion` runs on `resultQueue`.
    static void convertToWav(std::filesystem::path source, std::filesystem::path destination, QueuePtr resultQueue,
                             Completion completion);
    /// `convertWavToMp3` on the global pool; `completion` runs on `resultQueue`.
    static void convertWavToMp3(std::filesystem::path wav, std::filesystem::path destination, QueuePtr resultQueue,
                                Completion completion);
};

} // namespace vorn
