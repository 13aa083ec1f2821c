#pragma once

#include "core/files/ArchiveExtraction.h"
#include "core/files/ZipWriter.h"
#include "core/services/Alert.h"
#include "core/services/Analytics.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vorn {

/// An extraction as "Extract" does it: the folder it made and what it ended with.
struct ArchiveExtractionOutcome {
    ArchiveExtractionResult result;
    /// The new folder beside the archive; empty when it was removed again (nothing was
    /// written) or could not be made.
    std::filesystem::path target;
};

/// The alert that tells a failed or partial extraction of `filename`, titled "Error";
/// none when everything was written.
[[nodiscard]] std::optional<Alert> extractionAlert(const ArchiveExtractionResult& result, std::string_view filename);

/// The alert that tells why "Add to zip" made no archive `name`, titled "Error".
[[nodiscard]] Alert zipFailureAlert(const ZipWriterError& error, std::string_view name);

/// The file manager's archive operations: the extraction prompt, "Extract" and "Unzip",
/// and "Add to zip". Each extraction and packing holds the progress overlay, works on the
/// pool and ends on the main queue by telling failures and calling `listingChanged`.
/// Main queue.
class ArchiveOperations {
public:
    struct Dependencies {
        std::shared_ptr<Analytics> analytics;
        /// Shows an alert (the screen's presenter; nothing when the screen is gone).
        std::function<void(Alert)> presentAlert;
        ArchiveSpaceBudget budget = {};
        ZipWriter zipWriter = {};
    };

    explicit ArchiveOperations(Dependencies dependencies);

    /// "Extract {filename}?" with "Cancel" and "Extract"; "Extract" runs `extractArchive`.
    [[nodiscard]] Alert extractionPrompt(const std::filesystem::path& archive, std::function<void()> listingChanged);
    /// Extracts with the reader the name chooses (`archiveKind`), sending its event
    /// ("File Unzipped", "File Unrar", "File LZMA Extracted"); nothing for another file.
    /// The target folder is made at once, as a free name beside the archive.
    void extractArchive(const std::filesystem::path& archive, std::function<void()> listingChanged);
    /// "Unzip": the zip extraction without the prompt.
    void extractZip(const std::filesystem::path& archive, std::function<void()> listingChanged);

    /// "Add to zip" for `items` in `folder`: sends "File Zipped" at once and gives the name
    /// prompt. "Cancel" calls `completion`; "OK" with a name the prompt rules refuse tells
    /// "This name cannot be used." and touches nothing; else it calls `completion`, packs
    /// on the pool (`ZipWriter`) and calls `listingChanged` when done, after telling a
    /// failure (`zipFailureAlert`).
    [[nodiscard]] Alert zipPrompt(std::filesystem::path folder, std::vector<std::filesystem::path> items,
                                  std::function<void()> completion, std::function<void()> listingChanged);

    /// The whole of "Extract" for `archive`, blocking, without events or alerts (the
    /// archive tool). A file no reader takes fails as damaged and makes no folder.
    [[nodiscard]] static ArchiveExtractionOutcome extractBeside(const std::filesystem::path& archive,
                                                                ArchiveSpaceBudget budget = {});

private:
    // Alerts keep what they need by value: they may outlive the operations object.
    static void extract(const Dependencies& dependencies, const std::filesystem::path& archive, ArchiveKind kind,
                        std::function<void()> listingChanged);

    Dependencies m_dependencies;
};

} // namespace vorn
