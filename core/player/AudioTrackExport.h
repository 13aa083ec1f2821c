#pragma once

#include "core/foundation/Queue.h"

#include <tl/expected.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace vorn {

/// Why copying a video's sound into an M4A file did not succeed.
struct AudioExportError {
    enum class Code {
        /// The source has no audio track.
        noAudioTrack,
        /// Anything else: the source cannot be read, its audio codec cannot be stored in
        /// M4A, or the file cannot be written.
        failed,
    };
    Code code;
    /// What went wrong, for the log.
    std::string message;
};

/// Copies the first audio track of a media file, as it is and without re-encoding, into an
/// M4A file, its first sample at time zero. No state and no instances. The synchronous
/// form blocks the calling thread for as long as the copy takes and must not be called on
/// the main queue; the asynchronous form works on `Queue::global()` and reports on the
/// queue given. Calls share nothing and may run at the same time.
class AudioTrackExport {
public:
    AudioTrackExport() = delete;

    using Result = tl::expected<void, AudioExportError>;
    using Completion = std::function<void(Result)>;

    /// Writes the M4A file under a temporary name beside `destination` and renames it into
    /// place when complete, replacing an existing file. On failure nothing is left under
    /// `destination`'s name and an existing file there stays as it was.
    [[nodiscard]] static Result exportFirstAudioTrack(const std::filesystem::path& source,
                                                      const std::filesystem::path& destination);

    /// `exportFirstAudioTrack` on the global pool; `completion` runs on `resultQueue`.
    static void exportFirstAudioTrack(std::filesystem::path source, std::filesystem::path destination,
                                      QueuePtr resultQueue, Completion completion);
};

} // namespace vorn
