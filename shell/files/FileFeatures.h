#pragma once

#include "core/services/Alert.h"
#include "shell/files/DocumentsHooks.h"

#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>

class QWidget;

namespace vorn {
class Analytics;
} // namespace vorn

namespace vorn::shell {

/// What the file manager's opening, importing, archive and audio-export features work with.
struct FileFeatureDependencies {
    std::shared_ptr<Analytics> analytics;
    /// Plays an audio file in the music player (its queue, its screen); without it audio
    /// opens in the video player.
    std::function<void(QWidget& screen, const std::filesystem::path& file)> playAudio;
    /// The "Import file" dialog: the files picked (none when cancelled).
    std::function<QStringList(QWidget& parent)> pickDocuments;
    /// The "Import photo" dialog at `folder`, offering `patterns` ("*.jpg").
    std::function<QStringList(QWidget& parent, const QString& folder, const QStringList& patterns)> pickPhotos;
    /// Where photos are picked from.
    std::function<std::filesystem::path()> picturesFolder;
    /// Where the MP3 export keeps its work files.
    std::filesystem::path caches;
};

/// The real dialogs and folders: QFileDialog for both pickers, the user's Pictures, Caches.
[[nodiscard]] FileFeatureDependencies defaultFileFeatureDependencies(std::shared_ptr<Analytics> analytics);

/// The hooks of the file manager filled with the features: files open in their viewer,
/// archives are extracted (after asking, or at once for "Unzip"), zips are made, videos'
/// sound is exported, and files come in through the pickers. Alerts show over the screen
/// they came from; each feature lists the screen's folder again when it changed it.
/// GUI thread.
[[nodiscard]] DocumentsHooks makeFileFeatureHooks(FileFeatureDependencies dependencies);

/// Shows `alert` as a dialog over the window of `screen`.
void presentOnScreen(QWidget& screen, Alert alert);

} // namespace vorn::shell
