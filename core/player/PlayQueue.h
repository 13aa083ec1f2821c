#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace vorn {

/// One item of a folder listing, as the play queue reads it.
struct PlayQueueEntry {
    std::filesystem::path url;
    /// Whether the item is a folder; an item whose kind cannot be read counts as a file.
    bool isDirectory = false;
    /// 0 when unreadable.
    std::uint64_t size = 0;
    /// None when the attributes cannot be read or hold no date.
    std::optional<std::chrono::system_clock::time_point> modificationDate;
};

/// How a queue is ordered: `ordering` is the stored "fileOrdering" number (0 name, 1 size,
/// 2 type, 3 date; any other keeps the listing order), `ascending` the "fileSorting" flag.
struct PlayQueueOrder {
    std::int64_t ordering = 0;
    bool ascending = true;
    bool shuffle = false;
};

/// The files to play, in order, and where the current file stands among them; no
/// position when the current file is not in the queue.
struct PlayQueue {
    std::vector<std::filesystem::path> items;
    std::optional<std::size_t> index;
};

/// The queue of the audio files among `entries` (folders and files the type database does
/// not call audio left out), in `order`. With shuffle, the others in random order after
/// `current`, which stands first (audio or not) at position 0. Without, a stable sort of
/// the listing; `current` has the position of the first item with its path, none when it
/// is absent. Paths are compared as given: callers pass canonical ones. Any thread.
[[nodiscard]] PlayQueue makePlayQueue(std::span<const PlayQueueEntry> entries, const std::filesystem::path& current,
                                      const PlayQueueOrder& order, std::mt19937_64& random);

/// The folder listing that `makePlayQueue` takes: every item of `folder` (hidden ones too)
/// with its kind, size and date; empty when the folder cannot be listed. Blocks on the
/// file system; any thread.
[[nodiscard]] std::vector<PlayQueueEntry> listPlayQueueFolder(const std::filesystem::path& folder);

using FileExists = std::function<bool(const std::filesystem::path&)>;

/// The next-walk: the first position after `index` (from 0 when there is none) whose file
/// exists; none at the end of the queue. The queue never wraps around.
[[nodiscard]] std::optional<std::size_t> nextExistingPosition(const std::vector<std::filesystem::path>& queue,
                                                              std::optional<std::size_t> index,
                                                              const FileExists& exists);
/// The back-walk: the first position before `index` whose file exists; none before the
/// first item, and none when there is no position.
[[nodiscard]] std::optional<std::size_t> previousExistingPosition(const std::vector<std::filesystem::path>& queue,
                                                                  std::optional<std::size_t> index,
                                                                  const FileExists& exists);

} // namespace vorn
