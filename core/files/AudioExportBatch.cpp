/*
 * Exports the sound of a list of videos one at a time, with the main queue and the pool taking
 * turns. start makes the batch and calls exportNext, which posts exportFile to the pool; the
 * result returns to finished on the main queue, which goes on to the next index or ends the hold.
 * The pool reads only members that stay unchanged after construction, so no lock is needed. The
 * shared pointers in the queued closures keep the batch alive between steps.
 */
#include "core/files/AudioExportBatch.h"

#include "core/files/FreeNamePlacement.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/Debug.h"
#include "core/foundation/FileHelpers.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Queue.h"
#include "core/foundation/UrlHelpers.h"
#include "core/foundation/Uuid.h"
#include "core/player/AudioHelper.h"

namespace vorn {
namespace {

// The text serves both as the file extension and as the event's "type", so a change here alters
// both.
std::string extensionOf(AudioExportFormat format) {
    return format == AudioExportFormat::m4a ? "m4a" : "mp3";
}

// Removes the files it names when it goes away, whatever the export ended with.
struct WorkFiles {
    // A path must be listed before the step that writes it, so that an early return still cleans
    // up. The list may name a file twice or one already moved away, and removal has to bear both.
    // A copy of this struct would remove the files at its own end, so exportFile keeps a single
    // one.
    std::vector<std::filesystem::path> paths;
    ~WorkFiles() {
        for (const auto& path : paths) {
            removeQuietly(path);
        }
    }
};

} // namespace

AudioExportSteps AudioExportSteps::media() {
    return AudioExportSteps{
        .exportM4a =
            [](const std::filesystem::path& video, const std::filesystem::path& m4a) {
                return AudioTrackExport::exportFirstAudioTrack(video, m4a);
            },
        .convertToWav = [](const std::filesystem::path& source,
                           const std::filesystem::path& wav) { return AudioHelper::convertToWav(source, wav); },
        .convertWavToMp3 = [](const std::filesystem::path& wav,
                              const std::filesystem::path& mp3) { return AudioHelper::convertWavToMp3(wav, mp3); },
    };
}

AudioExportBatch::AudioExportBatch(std::vector<std::filesystem::path> videos, AudioExportFormat format,
                                   std::filesystem::path folder, AudioExportScreen screen, Dependencies dependencies)
    : m_videos(std::move(videos)), m_format(format), m_folder(std::move(folder)), m_screen(std::move(screen)),
      m_dependencies(std::move(dependencies)) {}

void AudioExportBatch::start(std::vector<std::filesystem::path> videos, std::size_t index, AudioExportFormat format,
                             std::filesystem::path folder, AudioExportScreen screen, Dependencies dependencies) {
    if (index >= videos.size()) {
        return;
    }
    // The constructor is private, so make_shared cannot reach it. The batch must be owned by a
    // shared_ptr before exportNext, which calls shared_from_this.
    std::shared_ptr<AudioExportBatch> batch(
        new AudioExportBatch(std::move(videos), format, std::move(folder), std::move(screen), std::move(dependencies)));
    batch->m_hold = std::make_shared<ProgressOverlayHold>();
    batch->exportNext(index);
}

void AudioExportBatch::exportNext(std::size_t index) {
    const auto total = m_videos.size();
    // The total counts the whole list, also when the batch starts further on: index 2 of 5 videos
    // shows "3/5". A single video gets an empty status.
    m_hold->setStatus(total < 2 ? std::string() : std::to_string(index + 1) + "/" + std::to_string(total));
    m_dependencies.analytics->track("Audio Exported", {{"type", extensionOf(m_format)}});
    Queue::global()->async([self = shared_from_this(), index] {
        auto result = exportFile(self->m_videos[index], self->m_format, self->m_folder, self->m_dependencies);
        Queue::main()->async(
            [self, index, result = std::move(result)]() mutable { self->finished(index, std::move(result)); });
    });
}

void AudioExportBatch::finished(std::size_t index, FileResult result) {
    if (!result) {
        Debug::log("Audio export of " + m_videos[index].filename().string() + " failed: " + result.error());
        // The first failure ends the batch: the hold is released before the alert, and no next
        // index is started. Files exported earlier stay in the folder.
        m_hold->end();
        if (m_screen.presentAlert) {
            m_screen.presentAlert(makeNoticeAlert(Localized::audioExportFailed(), result.error()));
        }
        return;
    }
    // Told after each file, so finished ones can be listed while the rest are still running.
    if (m_screen.folderChanged) {
        m_screen.folderChanged();
    }
    // With 3 videos, index 1 gives 2 < 3 and starts index 2; index 2 gives 3 < 3, which is false,
    // and the overlay ends.
    if (index + 1 < m_videos.size()) {
        exportNext(index + 1);
    } else {
        m_hold->end();
    }
}

AudioExportBatch::FileResult AudioExportBatch::exportFile(const std::filesystem::path& video, AudioExportFormat format,
                                                          const std::filesystem::path& folder,
                                                          const Dependencies& dependencies) {
    const auto extension = extensionOf(format);
    const auto name = fileBaseName(video) + "." + extension;
    // The finished file is made under a hidden work name in the folder, then claimed.
    const auto staging = temporarySibling(folder / ("export." + extension));
    WorkFiles work{{staging}};
    // For M4A the first step writes the staging file itself, which is then listed twice in `work`.
    // For MP3 it is an intermediate in the caches folder, with a UUID so that batches running
    // together do not share it.
    const auto m4a =
        format == AudioExportFormat::m4a ? staging : dependencies.caches / ("export-" + makeUuidString() + ".m4a");
    work.paths.push_back(m4a);
    // Only a missing audio track has a message of its own; other errors get the general one.
    if (auto exported = dependencies.steps.exportM4a(video, m4a); !exported) {
        return tl::unexpected(exported.error().code == AudioExportError::Code::noAudioTrack
                                  ? Localized::noTracksFound()
                                  : Localized::audioExportError());
    }
    if (format == AudioExportFormat::mp3) {
        const auto wav = dependencies.caches / ("export-" + makeUuidString() + ".wav");
        work.paths.push_back(wav);
        // The encoder is not tried when the decoding has failed. It writes to the staging file, so
        // from here on both formats go the same way.
        if (!dependencies.steps.convertToWav(m4a, wav) || !dependencies.steps.convertWavToMp3(wav, staging)) {
            return tl::unexpected(Localized::audioExportError());
        }
    }
    // Claiming comes last, so the real name appears only once every step has succeeded.
    auto claimed = moveToFreeName(staging, folder, name);
    if (!claimed) {
        return tl::unexpected(Localized::audioExportError());
    }
    // Built from the claimed name, not from `name`, as the two differ when `name` was already
    // taken.
    return folder / *claimed;
}

} // namespace vorn
