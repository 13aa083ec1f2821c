#pragma once

#include <tl/expected.hpp>

#include <filesystem>
#include <string>

namespace vorn {

/// Why the data folder could not be taken.
struct DataFolderLockError {
    enum class Code {
        heldByAnotherProcess, // another process owns the folder now
        cannotLock,           // the lock file cannot be made or locked
    };
    Code code = Code::cannotLock;
    std::string message;
};

/// Makes this process the one owner of a data folder (the database, the pieces, the
/// records): an exclusive `flock` on "vorn.lock" in the folder, taken before anything
/// there is opened and held while the object lives. The kernel lets go of it when the
/// process ends in any way, a kill or a crash included; children never inherit it.
/// Any thread; the lock belongs to the process.
class DataFolderLock {
public:
    static constexpr const char* FILE_NAME = "vorn.lock";
    /// The message of `heldByAnotherProcess`, as tools and the app tell it.
    static constexpr const char* HELD_MESSAGE = "another Vorn process is using this data folder";

    /// Takes the lock of `folder` (created when missing) without waiting.
    [[nodiscard]] static tl::expected<DataFolderLock, DataFolderLockError> acquire(const std::filesystem::path& folder);
    /// The name of the local socket ("vorn-" and eight hex digits, in the temporary folder)
    /// on which the app that owns `folder` takes later starts.
    [[nodiscard]] static std::string handOverName(const std::filesystem::path& folder);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    /// Lets go of the lock.
    ~DataFolderLock();

private:
    explicit DataFolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace vorn
