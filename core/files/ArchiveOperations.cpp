/*
 * Runs extraction and zip packing away from the main queue and turns their results into alerts.
 * The calling queue takes the overlay hold and, for an extraction, makes the target folder; a pool
 * job then does the blocking work, and a main queue job ends the hold, presents an alert if there
 * is one and calls listingChanged, in that order. The queued closures carry copies of the
 * dependencies, not the object. extractBeside uses the same makeTarget and run, but blocks its
 * caller.
 */
#include "core/files/ArchiveOperations.h"

#include "core/files/FileOperations.h"
#include "core/files/FreeNamePlacement.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Localized.h"
#include "core/foundation/Queue.h"
#include "core/foundation/UrlHelpers.h"
#include "core/services/ProgressOverlay.h"

namespace vorn {
namespace {

using Reason = ArchiveExtractionResult::Reason;

const char* eventOf(ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::zip:
        return "File Unzipped";
    case ArchiveKind::rar:
        return "File Unrar";
    case ArchiveKind::lzma:
        break;
    }
    return "File LZMA Extracted";
}

// The target folder beside the archive, made at once under a free name; empty on failure.
std::filesystem::path makeTarget(const std::filesystem::path& archive) {
    const auto folder = archive.parent_path();
    // The name that comes back may differ from the one asked for when that is taken, so the path
    // below is built from `*made`.
    auto made = createFreeFolder(folder, fileBaseName(archive));
    if (!made) {
        Debug::log("Extraction of " + archive.filename().string() + " has no folder: " + made.error().message());
        return {};
    }
    return folder / *made;
}

ArchiveExtractionOutcome run(const std::filesystem::path& archive, ArchiveKind kind,
                             const std::filesystem::path& target, ArchiveSpaceBudget budget) {
    // An empty path is how makeTarget tells that it made no folder. The archive is then not
    // opened, and the outcome carries the space reason.
    if (target.empty()) {
        return {.result = {.status = ArchiveExtractionResult::Status::failed, .reason = Reason::space}, .target = {}};
    }
    auto result = ArchiveExtraction::extract(archive, kind, target, std::move(budget));
    // The path is given only while the folder still exists; after a removal it is blank, so a
    // caller can test it with empty().
    return {.result = result, .target = result.targetRemoved ? std::filesystem::path() : target};
}

} // namespace

std::optional<Alert> extractionAlert(const ArchiveExtractionResult& result, std::string_view filename) {
    // The reason alone decides the alert, not the status. The dereference after the switch relies
    // on every Reason either returning or setting this pointer, so a new Reason needs a case of
    // its own here.
    const std::string* text = nullptr;
    switch (result.reason) {
    case Reason::none:
        return std::nullopt;
    case Reason::password:
        text = &Localized::archivePasswordProtected();
        break;
    case Reason::damaged:
        text = &Localized::archiveDamaged();
        break;
    case Reason::space:
        text = &Localized::archiveNoSpace();
        break;
    case Reason::unsafe:
        text = &Localized::archiveItemsSkipped();
        break;
    }
    return makeNoticeAlert(Localized::error(), fillPlaceholders(*text, {{"{filename}", filename}}));
}

Alert zipFailureAlert(const ZipWriterError& error, std::string_view name) {
    // Only a read failure is blamed on an item; the other writer codes share the general text. The
    // placeholder takes `name` in both.
    const auto& text =
        error.code == ZipWriterError::Code::readFailed ? Localized::zipItemUnreadable() : Localized::zipNotWritten();
    return makeNoticeAlert(Localized::error(), fillPlaceholders(text, {{"{filename}", name}}));
}

ArchiveOperations::ArchiveOperations(Dependencies dependencies) : m_dependencies(std::move(dependencies)) {}

Alert ArchiveOperations::extractionPrompt(const std::filesystem::path& archive, std::function<void()> listingChanged) {
    Alert alert;
    alert.title = fillPlaceholders(Localized::extractQuestion(), {{"{filename}", archive.filename().string()}});
    alert.actions.push_back(AlertAction{Localized::cancel(), AlertActionStyle::cancel, {}});
    alert.actions.push_back(
        AlertAction{Localized::extract(), AlertActionStyle::normal,
                    [dependencies = m_dependencies, archive, listingChanged = std::move(listingChanged)](const auto&) {
                        // The kind is worked out when the button is pressed, not when the prompt
                        // is built. A file of no family ends here, with no event, folder or
                        // overlay.
                        if (const auto kind = archiveKind(archive)) {
                            extract(dependencies, archive, *kind, listingChanged);
                        }
                    }});
    return alert;
}

void ArchiveOperations::extractArchive(const std::filesystem::path& archive, std::function<void()> listingChanged) {
    if (const auto kind = archiveKind(archive)) {
        extract(m_dependencies, archive, *kind, std::move(listingChanged));
    }
}

void ArchiveOperations::extractZip(const std::filesystem::path& archive, std::function<void()> listingChanged) {
    // The kind is fixed, so the zip reader is used whatever the file's extension.
    extract(m_dependencies, archive, ArchiveKind::zip, std::move(listingChanged));
}

void ArchiveOperations::extract(const Dependencies& dependencies, const std::filesystem::path& archive,
                                ArchiveKind kind, std::function<void()> listingChanged) {
    // The event goes out before the folder is made, so an extraction that later fails is counted
    // too.
    dependencies.analytics->track(eventOf(kind));
    // Making the folder here rather than on the pool takes the name before this call returns: a
    // second extraction of the same archive started right after finds it in use and gets another.
    auto target = makeTarget(archive);
    auto hold = std::make_shared<ProgressOverlayHold>();
    Queue::global()->async([archive, kind, target = std::move(target), budget = dependencies.budget,
                            presentAlert = dependencies.presentAlert, listingChanged = std::move(listingChanged),
                            hold = std::move(hold)]() mutable {
        const auto outcome = run(archive, kind, target, std::move(budget));
        Queue::main()->async([outcome, name = archive.filename().string(), presentAlert = std::move(presentAlert),
                              listingChanged = std::move(listingChanged), hold = std::move(hold)] {
            // The hold has travelled from the call through the pool job to here, so the overlay
            // spans the whole work. It ends before the alert is presented.
            hold->end();
            if (auto alert = extractionAlert(outcome.result, name); alert && presentAlert) {
                presentAlert(std::move(*alert));
            }
            // Called after a failure as well, since a partial extraction leaves files behind.
            if (listingChanged) {
                listingChanged();
            }
        });
    });
}

Alert ArchiveOperations::zipPrompt(std::filesystem::path folder, std::vector<std::filesystem::path> items,
                                   std::function<void()> completion, std::function<void()> listingChanged) {
    // Sent when the prompt is built, so a prompt that ends in "Cancel" is counted too.
    m_dependencies.analytics->track("File Zipped");
    Alert alert;
    alert.title = Localized::addToZip();
    alert.message = Localized::insertZipName();
    // The one field of the prompt; its text reaches the "OK" handler as `texts.front()`.
    alert.textFields.push_back(AlertTextField{});
    // `completion` must be copied here, because the "OK" action below moves it away.
    alert.actions.push_back(AlertAction{Localized::cancel(), AlertActionStyle::cancel, [completion](const auto&) {
                                            if (completion) {
                                                completion();
                                            }
                                        }});
    alert.actions.push_back(AlertAction{
        Localized::ok(), AlertActionStyle::normal,
        [presentAlert = m_dependencies.presentAlert, zipWriter = m_dependencies.zipWriter, folder = std::move(folder),
         items = std::move(items), completion = std::move(completion),
         listingChanged = std::move(listingChanged)](const std::vector<std::string>& texts) {
            if (texts.empty()) {
                return;
            }
            // The check comes before the hold and `completion`, so a refused name starts no
            // overlay and the caller is not told that the prompt is done.
            const auto name = zipArchiveName(texts.front());
            if (!name) {
                if (presentAlert) {
                    presentAlert(invalidNameAlert());
                }
                return;
            }
            // Taken before `completion` runs, so the overlay is already held when the caller
            // reacts to the end of the prompt.
            auto hold = std::make_shared<ProgressOverlayHold>();
            if (completion) {
                completion();
            }
            Queue::global()->async([zipWriter, folder, items, name = *name, presentAlert, listingChanged,
                                    hold = std::move(hold)]() mutable {
                // The alert is built on the pool but presented on the main queue. The writer's own
                // message goes to the log only; the user sees the localized text.
                std::optional<Alert> failed;
                if (auto zip = zipWriter.write(folder, name, items); !zip) {
                    Debug::log("Add to zip " + name + " failed: " + zip.error().message);
                    failed = zipFailureAlert(zip.error(), name);
                }
                Queue::main()->async([failed = std::move(failed), presentAlert = std::move(presentAlert),
                                      listingChanged = std::move(listingChanged), hold = std::move(hold)]() mutable {
                    hold->end();
                    if (failed && presentAlert) {
                        presentAlert(std::move(*failed));
                    }
                    if (listingChanged) {
                        listingChanged();
                    }
                });
            });
        }});
    return alert;
}

ArchiveExtractionOutcome ArchiveOperations::extractBeside(const std::filesystem::path& archive,
                                                          ArchiveSpaceBudget budget) {
    const auto kind = archiveKind(archive);
    if (!kind) {
        return {.result = {.status = ArchiveExtractionResult::Status::failed, .reason = Reason::damaged}, .target = {}};
    }
    // A folder that could not be made needs no check here: run turns the empty path into a failed
    // outcome.
    return run(archive, *kind, makeTarget(archive), std::move(budget));
}

} // namespace vorn
