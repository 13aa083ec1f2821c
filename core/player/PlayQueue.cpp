/*
 * Turns a folder into a list of playable files and finds the neighbours of a position in it.
 * `listPlayQueueFolder` reads the items with their attributes, `makePlayQueue` filters and orders
 * them, and the two walks step over files that have since disappeared. Nothing is kept between
 * calls: the caller holds the queue, the position and the random generator, which a shuffle
 * advances.
 */
#include "core/player/PlayQueue.h"

#include "core/foundation/FileHelpers.h"
#include "core/foundation/NameCollation.h"
#include "core/foundation/UrlHelpers.h"

#include <algorithm>
#include <system_error>

namespace vorn {
namespace {

// Negative, zero or positive as `a` sorts before, with or after `b`, as the file manager sorts.
int compareNames(const std::string& a, const std::string& b) {
    const auto order = localizedStandardCompare(a, b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string nameOf(const std::filesystem::path& url) {
    return url.filename().string();
}

// The plain path extension: "" for ".bashrc" and for names without a dot.
std::string plainExtensionOf(const std::filesystem::path& url) {
    const auto extension = url.filename().extension().string();
    // The extension comes with its dot, which is cut off: "song.mp3" gives "mp3". Only the last
    // one counts, so "a.tar.gz" gives "gz".
    return extension.empty() ? std::string() : extension.substr(1);
}

// A strict "comes before" for `order`, or none to keep the listing order.
std::function<bool(const PlayQueueEntry&, const PlayQueueEntry&)> comesBefore(const PlayQueueOrder& order) {
    // The flag is copied into the lambdas, so the returned function does not depend on `order`
    // staying alive.
    const bool ascending = order.ascending;
    switch (order.ordering) {
    case 0:
        return [ascending](const PlayQueueEntry& a, const PlayQueueEntry& b) {
            const int result = compareNames(nameOf(a.url), nameOf(b.url));
            // Descending uses the opposite strict comparison, not the negation of the ascending
            // one. A negation would put equal items before each other, which breaks the sort's
            // requirement; this way ties keep their listing order in both directions.
            return ascending ? result < 0 : result > 0;
        };
    case 1:
        return [ascending](const PlayQueueEntry& a, const PlayQueueEntry& b) {
            return ascending ? a.size < b.size : b.size < a.size;
        };
    case 2:
        return [ascending](const PlayQueueEntry& a, const PlayQueueEntry& b) {
            const int result = compareNames(plainExtensionOf(a.url), plainExtensionOf(b.url));
            return ascending ? result < 0 : result > 0;
        };
    case 3:
        return [ascending](const PlayQueueEntry& a, const PlayQueueEntry& b) {
            // Dated items come before undated ones whichever way the dates run, so reversing the
            // order does not bring the undated ones to the front.
            if (a.modificationDate.has_value() != b.modificationDate.has_value()) {
                return a.modificationDate.has_value();
            }
            if (!a.modificationDate) {
                // Undated items go by name, ascending in both directions.
                return compareNames(nameOf(a.url), nameOf(b.url)) < 0;
            }
            return ascending ? *a.modificationDate < *b.modificationDate : *a.modificationDate > *b.modificationDate;
        };
    default:
        // Becomes an empty function, which `makePlayQueue` tests before sorting.
        return nullptr;
    }
}

} // namespace

PlayQueue makePlayQueue(std::span<const PlayQueueEntry> entries, const std::filesystem::path& current,
                        const PlayQueueOrder& order, std::mt19937_64& random) {
    std::vector<PlayQueueEntry> audio;
    for (const auto& entry : entries) {
        if (entry.isDirectory || !isAudio(entry.url)) {
            continue;
        }
        // The current file is put in front separately, so it is left out here to avoid having it
        // twice.
        if (order.shuffle && entry.url == current) {
            continue;
        }
        audio.push_back(entry);
    }

    PlayQueue queue;
    if (order.shuffle) {
        std::shuffle(audio.begin(), audio.end(), random);
        // With a, b and c in the folder and b current, the queue is b followed by a and c in
        // random order. As b stands at 0, the next-walk has all the others still ahead of it.
        queue.items.push_back(current);
        for (auto& entry : audio) {
            queue.items.push_back(std::move(entry.url));
        }
        queue.index = 0;
        return queue;
    }

    if (const auto before = comesBefore(order)) {
        std::stable_sort(audio.begin(), audio.end(), before);
    }
    for (auto& entry : audio) {
        queue.items.push_back(std::move(entry.url));
    }
    // The position stays empty if the current file was filtered out or is gone from the folder;
    // the next-walk then begins at the first item and the back-walk finds nothing.
    if (const auto found = std::find(queue.items.begin(), queue.items.end(), current); found != queue.items.end()) {
        queue.index = static_cast<std::size_t>(found - queue.items.begin());
    }
    return queue;
}

std::vector<PlayQueueEntry> listPlayQueueFolder(const std::filesystem::path& folder) {
    std::vector<PlayQueueEntry> entries;
    std::error_code error;
    // Opening and advancing both report through `error` instead of throwing. A failure partway
    // ends the loop and keeps the entries read so far.
    for (std::filesystem::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
        PlayQueueEntry entry{.url = item->path(), .modificationDate = std::nullopt};
        // An item whose attributes cannot be read stays in the list with the defaults: it sorts as
        // size 0, and after the dated items when ordered by date.
        if (const auto attributes = fileAttributes(item->path())) {
            entry.isDirectory = attributes->kind == FileKind::directory;
            entry.size = attributes->size;
            entry.modificationDate = attributes->modificationDate;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::size_t> nextExistingPosition(const std::vector<std::filesystem::path>& queue,
                                                std::optional<std::size_t> index, const FileExists& exists) {
    // From index 2 in a queue of five, positions 3 and 4 are tried.
    for (std::size_t position = index ? *index + 1 : 0; position < queue.size(); ++position) {
        if (exists(queue[position])) {
            return position;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> previousExistingPosition(const std::vector<std::filesystem::path>& queue,
                                                    std::optional<std::size_t> index, const FileExists& exists) {
    if (!index) {
        return std::nullopt;
    }
    // `position` runs one ahead of the item tested, so the unsigned counter can stop at 0 without
    // wrapping: index 3 tries 2, 1 and 0. The minimum keeps an index beyond the end of the queue
    // from reading outside it.
    for (std::size_t position = std::min(*index, queue.size()); position > 0; --position) {
        if (exists(queue[position - 1])) {
            return position - 1;
        }
    }
    return std::nullopt;
}

} // namespace vorn
