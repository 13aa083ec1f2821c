#pragma once

#include "core/files/ArchiveKind.h"
#include "core/files/ArchiveReader.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace vorn {

/// What an extraction ended with.
struct ArchiveExtractionResult {
    enum class Status {
        /// Every entry was written.
        ok,
        /// Some files were written, others skipped, or the work stopped part way.
        partial,
        /// No file was written; the target is removed when it holds only folders.
        failed,
    };
    enum class Reason {
        none,
        /// Entries, or the whole archive, need a password.
        password,
        /// The archive is not one of its kind, truncated or fails its checks.
        damaged,
        /// The disk had no room for the rest.
        space,
        /// Entries that would leave the target, links, devices or FIFOs were skipped.
        unsafe,
    };
    Status status = Status::ok;
    Reason reason = Reason::none;
    /// Files written (folders are made as needed and not counted).
    std::size_t written = 0;
    std::size_t skipped = 0;
    /// The target was removed again because nothing was written into it.
    bool targetRemoved = false;
};

/// How much an extraction may write: the free bytes on the target's disk, and what must
/// stay free while entries are written.
struct ArchiveSpaceBudget {
    /// Free bytes on the target's file system; unset means the file system's own figure.
    std::function<std::uint64_t()> freeBytes;
    std::uint64_t reserveBytes = std::uint64_t{64} << 20;
};

/// Writes the entries of one archive into a folder of their own, safely. Every entry's
/// name is checked (`archiveEntryPath`) and must still resolve inside the target on disk;
/// only files and folders are written (links, devices and FIFOs are skipped; a hard link
/// becomes a copy of a file already written, else it is skipped), with modes 0644 or 0755
/// and no owner or set-id bits. Each file is written under a temporary name beside its
/// place and renamed when complete, so nothing partial carries a real name. Space: the
/// declared sizes of all entries (when the format lists them) must fit the free space at
/// once; each entry's declared size must fit the free space less the reserve, and while
/// its bytes are written the reserve must stay free; a stop removes the entry in progress.
/// A failed extraction that wrote nothing removes its then empty target. Runs on the
/// calling thread (the pool) and blocks it.
class ArchiveExtraction {
public:
    /// `target` must exist (the caller made it as a free folder).
    ArchiveExtraction(std::filesystem::path target, ArchiveSpaceBudget budget = {});

    [[nodiscard]] ArchiveExtractionResult run(ArchiveReader& reader);

    /// Opens `archive` with the reader of `kind` and runs the extraction into `target`; an
    /// archive that cannot be opened fails with its reason and removes the empty target.
    [[nodiscard]] static ArchiveExtractionResult extract(const std::filesystem::path& archive, ArchiveKind kind,
                                                         const std::filesystem::path& target,
                                                         ArchiveSpaceBudget budget = {});

private:
    enum class Outcome { written, ignored, skippedUnsafe, skippedPassword, stopped };

    Outcome extractEntry(ArchiveReader& reader, const ArchiveEntry& entry);
    Outcome writeFile(ArchiveReader& reader, const std::filesystem::path& relative, const ArchiveEntry& entry);
    Outcome copyHardLink(const std::filesystem::path& relative, const std::filesystem::path& source);
    /// The folder `relative` inside the target, made step by step as real folders; empty
    /// when a step is taken by something that is not a folder or leads outside, or when the
    /// disk has no room for one (the extraction then stops for lack of space).
    std::filesystem::path makeFolders(const std::filesystem::path& relative);
    [[nodiscard]] std::uint64_t freeBytes() const;
    [[nodiscard]] bool fits(std::uint64_t bytes) const;
    void stop(ArchiveExtractionResult::Reason reason);

    std::filesystem::path m_target;
    ArchiveSpaceBudget m_budget;
    std::set<std::string> m_folders;
    std::set<std::string> m_files;
    std::vector<std::byte> m_buffer;
    ArchiveExtractionResult::Reason m_stopReason = ArchiveExtractionResult::Reason::none;
};

} // namespace vorn
