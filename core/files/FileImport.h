#pragma once

#include "core/services/Alert.h"
#include "core/services/Analytics.h"

#include <tl/expected.hpp>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vorn {

/// How many picked items an import copied and how many it could not.
struct FileImportCount {
    std::size_t copied = 0;
    std::size_t failed = 0;
};

/// Copies files from elsewhere into a folder of the file manager: picked by "Import file",
/// dropped from another application, or picked by "Import photo". Each item is copied
/// under a temporary name in the folder and claimed under its own name, or the first free
/// one ("a(2).pdf"), only when complete; a picked original is never touched or removed.
/// Links are skipped, folders are copied with everything below them.
class FileImport {
public:
    FileImport() = delete;

    using Completion = std::function<void(FileImportCount)>;

    /// Copies one item into `folder`; the name it got. Fails (nothing left in the folder)
    /// when the item is a link, cannot be read, vanishes, or the disk is full. Any thread;
    /// blocking.
    [[nodiscard]] static tl::expected<std::string, std::error_code> copyIn(const std::filesystem::path& item,
                                                                           const std::filesystem::path& folder);

    /// The document import: shows the progress overlay, copies the items one by one on
    /// the pool, marks each copy excluded from backup and sends "File Imported" with the
    /// item's extension for every item (a failed one too); then, on the main queue,
    /// dismisses the overlay and calls `done`. Main queue.
    static void importDocuments(std::vector<std::filesystem::path> items, std::filesystem::path folder,
                                std::shared_ptr<Analytics> analytics, Completion done);

    /// The photo import: shows the overlay and copies every item as its own task on the
    /// pool; a waiting task counts the finished copies (copied or failed) in an
    /// `AtomicVar` and sleeps on a condition until all are counted or `timeout` has
    /// passed (then the rest count as failed); then, on the main queue, dismisses the
    /// overlay and calls `done` exactly once. No event and no backup mark. Main queue.
    static void importPhotos(std::vector<std::filesystem::path> items, std::filesystem::path folder, Completion done,
                             std::chrono::milliseconds timeout = std::chrono::minutes(30));

    /// Whether the photo picker may open `pictures` (it can be listed).
    [[nodiscard]] static bool canReadPictures(const std::filesystem::path& pictures);
    /// "No Photos Permission": shown instead of the picker when the pictures folder is unreadable.
    [[nodiscard]] static Alert noPhotosPermissionAlert();
    /// The extensions the photo picker offers: those of every image and movie type.
    [[nodiscard]] static std::vector<std::string> photoExtensions();
};

} // namespace vorn
