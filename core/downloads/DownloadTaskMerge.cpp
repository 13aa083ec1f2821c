// The merge of a finished download: the pieces of all parts are appended in order
// into the destination on the manager's merge queue.
#include "core/downloads/DownloadTask.h"

#include "core/downloads/DownloadManager.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"

#include <algorithm>

namespace vorn {

void DownloadTask::finalize() {
    const auto current = status.value();
    if (current != DownloadStatus::active && current != DownloadStatus::paused) {
        return;
    }
    MergeJob job;
    for (const auto& part : downloadRequests) {
        for (auto& piece : part->piecePaths()) {
            job.pieces.push_back(MergePiece{std::move(piece), static_cast<std::size_t>(part->index)});
        }
        job.partExpected.push_back(part->totalBytesExpected);
    }
    job.contentLength = contentLength.value();
    job.destination = fileURL();
    job.workFile = mergeWorkFile(job.destination, creationToken);
    job.replacesDestination = m_replacesOwnFile;

    finishProgress.accept(0);
    status.accept(DownloadStatus::finishing);
    log("Finalizing download.");

    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_mergeCancelled = cancelled;
    std::weak_ptr<DownloadTask> weak = weak_from_this();
    auto merge = [weak, cancelled, job = std::move(job)] {
        if (cancelled->load()) {
            return;
        }
        auto result = mergePieces(
            job,
            [weak, cancelled](float value) {
                Queue::main()->async([weak, cancelled, value] {
                    auto task = weak.lock();
                    if (task && task->m_mergeCancelled == cancelled && !cancelled->load()) {
                        task->reportMergeProgress(value);
                    }
                });
            },
            *cancelled);
        if (result.outcome == MergeResult::Outcome::completed) {
            (void)Paths::excludeFromBackup(result.placedAt);
        }
        Queue::main()->async([weak, cancelled, result = std::move(result)] {
            auto task = weak.lock();
            // A merge overtaken by a cancel, restart or replan reports nothing.
            if (task && task->m_mergeCancelled == cancelled && !cancelled->load()) {
                task->mergeFinished(result);
            }
        });
    };
    // The merge starts once the record that says "finishing", with every part whole, is
    // written: a process stopped during the merge comes back knowing that the pieces
    // missing from the front went into the work file.
    m_saveQueue->async([merge = std::move(merge)] { DownloadManager::fileMergeQueue()->async(merge); });
}

void DownloadTask::mergeFinished(const MergeResult& result) {
    if (m_cancelled) {
        return;
    }
    m_mergeCancelled.reset();
    switch (result.outcome) {
    case MergeResult::Outcome::completed:
        if (result.placedAt != fileURL()) {
            takeNameOfMergedFile(result.placedAt.filename().string());
        }
        reportMergeProgress(1.0F);
        mergeCompleted();
        break;
    case MergeResult::Outcome::failed:
        mergeFailed(result.message);
        break;
    case MergeResult::Outcome::broken:
        // What is missing or wrong is fetched again at the next connect.
        for (const auto index : result.partsToFetchAgain) {
            if (index < downloadRequests.size()) {
                downloadRequests[index]->resetForRefetch();
            }
        }
        mergeFailed(result.message);
        break;
    case MergeResult::Outcome::cancelled:
        break;
    }
}

void DownloadTask::takeNameOfMergedFile(const std::string& name) {
    log("The destination was taken by another file meanwhile; saved as " + name + ".");
    const auto slash = savePath.rfind('/');
    savePath = (slash == std::string::npos ? std::string() : savePath.substr(0, slash)) + "/" + name;
    for (const auto& part : downloadRequests) {
        part->fileName = name;
    }
    fileName.accept(name);
}

void DownloadTask::reportMergeProgress(float value) {
    if (m_cancelled || status.value() != DownloadStatus::finishing) {
        return;
    }
    log("Finalize progress: " + formatProgress(value));
    finishProgress.accept(value);
}

void DownloadTask::mergeFailed(const std::string& reason) {
    log("Finalize failed.");
    log("Finalize failed because " + reason + ".");
    status.accept(DownloadStatus::fail);
}

void DownloadTask::mergeCompleted() {
    m_replacesOwnFile = false;
    log("Finalize completed.");
    status.accept(DownloadStatus::completed);
}

bool DownloadTask::resumeCutOffMerge() {
    const auto length = contentLength.value();
    if (!isReady || m_cancelled || downloadRequests.empty() || !length || *length <= 0) {
        return false;
    }
    // Only a download whose parts all held their whole range can have been merging. Parts
    // come back new after a relaunch (a merge that failed in this run finds its parts
    // completed, and the usual connect merges again).
    const bool everyRangeHeld = std::all_of(downloadRequests.begin(), downloadRequests.end(), [](const auto& part) {
        return part->status.value() == DownloadRequestStatus::new_ && part->totalBytesExpected &&
               *part->totalBytesExpected > 0 && part->bytesOnDisk.value() == *part->totalBytesExpected;
    });
    if (!everyRangeHeld) {
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(mergeWorkFile(fileURL(), creationToken), error)) {
        // The work file holds the pieces merged so far; the merge picks up after them.
        log("Resuming the cut-off merge.");
        if (status.value() == DownloadStatus::fail) {
            status.accept(DownloadStatus::paused);
        }
        finalize();
        return true;
    }
    const bool anyPieceLeft = std::any_of(downloadRequests.begin(), downloadRequests.end(), [](const auto& part) {
        const auto paths = part->piecePaths();
        return std::any_of(paths.begin(), paths.end(), [](const auto& path) {
            std::error_code ignored;
            return fs::exists(path, ignored);
        });
    });
    const auto size = fs::file_size(fileURL(), error);
    if (anyPieceLeft || error || size != static_cast<std::uintmax_t>(*length)) {
        return false;
    }
    // The merge had renamed the whole file into place when the process stopped.
    finishProgress.accept(1.0F);
    mergeCompleted();
    return true;
}

void DownloadTask::deleteMergeWorkFile() {
    if (m_mergeCancelled) {
        m_mergeCancelled->store(true);
    }
    // On the merge queue, so that it runs after a merge that may still be writing it.
    DownloadManager::fileMergeQueue()->async([workFile = mergeWorkFile(fileURL(), creationToken)] {
        std::error_code error;
        std::filesystem::remove(workFile, error);
    });
}

} // namespace vorn
