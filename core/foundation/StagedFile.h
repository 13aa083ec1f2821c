#pragma once

#include <filesystem>

namespace vorn {

/// A file being written under a temporary name beside its destination. `commit` flushes
/// it to disk and renames it over the destination; when the object goes away without a
/// successful commit, the temporary file is removed, so a failed or abandoned write never
/// leaves anything under the destination's name (an existing destination stays as it was).
/// Owned by one thread at a time.
class StagedFile {
public:
    explicit StagedFile(std::filesystem::path destination);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    /// Where the contents are written until `commit`.
    [[nodiscard]] const std::filesystem::path& temporaryPath() const { return m_temporary; }
    [[nodiscard]] const std::filesystem::path& destination() const { return m_destination; }

    /// Moves the finished temporary file into place. The writer must have closed it.
    /// False when it cannot be synced or renamed (the temporary file is removed then).
    [[nodiscard]] bool commit();

private:
    std::filesystem::path m_destination;
    std::filesystem::path m_temporary;
    bool m_committed = false;
};

} // namespace vorn
