/*
 * Lets restored downloads take over bytes that an earlier process had received but not yet added
 * to a part. `noteFor` writes the text that ties a transfer to its part, and `decode` reads it
 * back when `adopt` goes through the leftovers. A file is offered to a part only when id, token,
 * part index and file version all agree; the part itself then accepts or refuses it.
 */
#include "core/downloads/TransferLeftovers.h"

#include "core/downloads/DownloadTask.h"
#include "core/net/HeaderFields.h"
#include "core/net/TransferFiles.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace vorn::TransferLeftovers {
namespace {

// Written by `noteFor` and required by `decode`: with another word here, notes already on disk no
// longer decode.
constexpr std::string_view NOTE_KIND = "part";

struct PartNote {
    std::int64_t taskId = 0;
    std::string token;
    std::size_t index = 0;
};

// "part <id> <index> <token>"; the token last, since records from before tokens have none.
std::optional<PartNote> decode(const std::string& text) {
    std::istringstream fields(text);
    std::string kind;
    std::string id;
    std::string index;
    if (!(fields >> kind >> id >> index) || kind != NOTE_KIND) {
        return std::nullopt;
    }
    const auto taskId = net::HeaderFields::parseNonNegative(id);
    const auto partIndex = net::HeaderFields::parseNonNegative(index);
    if (!taskId || !partIndex) {
        return std::nullopt;
    }
    PartNote note{*taskId, {}, static_cast<std::size_t>(*partIndex)};
    // A missing token leaves the field empty, so such a note matches only a download whose own
    // token is empty. "part 7 2 abc" gives id 7, index 2 and token "abc".
    fields >> note.token;
    return note;
}

// The bytes were sent as the version that the download's pieces hold.
bool sameVersion(const FileValidators& stored, const FileValidators& answered) {
    if (stored.empty()) {
        return answered.empty();
    }
    if (stored.changedIn(answered)) {
        return false;
    }
    // No sign of a change is not enough; one validator must be present and equal. A stored ETag
    // against an answer with only a date is no match.
    return (stored.etag && answered.etag == stored.etag) ||
           (stored.lastModified && answered.lastModified == stored.lastModified);
}

} // namespace

std::string noteFor(const DownloadRequest& part) {
    return std::string(NOTE_KIND) + " " + std::to_string(part.parentTaskId) + " " + std::to_string(part.index) + " " +
           part.parentToken;
}

std::size_t adopt(const std::filesystem::path& folder,
                  const std::function<std::shared_ptr<DownloadTask>(std::int64_t)>& find) {
    auto found = net::TransferFiles::leftovers(folder);
    // A part that left more than one file takes them in the order of their bytes.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // With pieces ending at byte 100 and leftovers starting at 100 and 150, the second fits
        // only after the first was taken.
        return a.note.value_or(net::TransferFiles::TransferNote{}).firstByte <
               b.note.value_or(net::TransferFiles::TransferNote{}).firstByte;
    });
    std::size_t taken = 0;
    for (const auto& leftover : found) {
        const auto note = leftover.note ? decode(leftover.note->note) : std::nullopt;
        const auto task = note ? find(note->taskId) : nullptr;
        // The order of these tests matters: without a note there is no task, so `leftover.note` is
        // read only when it exists, and the index is checked before it is used below.
        if (!task || task->creationToken != note->token || note->index >= task->downloadRequests.size() ||
            !sameVersion(task->validators, FileValidators{leftover.note->etag, leftover.note->lastModified})) {
            continue;
        }
        if (task->downloadRequests[note->index]->adoptTransferLeftover(leftover.bodyFile, leftover.note->firstByte)) {
            net::TransferFiles::removeNote(leftover.bodyFile);
            ++taken;
        }
    }
    return taken;
}

} // namespace vorn::TransferLeftovers
