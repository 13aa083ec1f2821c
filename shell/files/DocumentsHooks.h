#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace vorn::shell {

class DocumentsViewController;

/// What the file manager hands to the opening, importing, archive and audio-export
/// features. Each hook gets the screen it came from (for its shown folder, as the parent
/// of what it presents, and to call `notifyFolderChanged` once the folder's contents
/// changed; hold it in a QPointer across asynchronous work). A hook that is not set
/// makes its entry do nothing. GUI thread.
struct DocumentsHooks {
    using Items = std::vector<std::filesystem::path>;

    /// A tapped file that is neither a folder nor an archive.
    std::function<void(DocumentsViewController& screen, const std::filesystem::path& file)> openFile;
    /// A tapped archive (a zip, "rar", or the 7z family): asks, then extracts.
    std::function<void(DocumentsViewController& screen, const std::filesystem::path& archive)> confirmExtraction;
    /// "Unzip" in a row's menu: extracts at once, without asking.
    std::function<void(DocumentsViewController& screen, const std::filesystem::path& archive)> extractZip;
    /// "Add to zip"; `done` (may be empty) runs once its prompt is done or cancelled.
    std::function<void(DocumentsViewController& screen, const Items& items, std::function<void()> done)> zipFiles;
    /// "Export audio (m4a)" and "Export audio (mp3)", given movies only.
    std::function<void(DocumentsViewController& screen, const Items& movies)> exportAudioM4aFiles;
    std::function<void(DocumentsViewController& screen, const Items& movies)> exportAudioMp3Files;
    /// "Import file" and "Import photo" of the More menu: copy into the shown folder.
    std::function<void(DocumentsViewController& screen)> importFiles;
    std::function<void(DocumentsViewController& screen)> importPhotos;
};

} // namespace vorn::shell
