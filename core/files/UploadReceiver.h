#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vorn {

/// Streams the file parts of one multipart upload into a folder. Each part is written to a
/// hidden temporary file in that folder and, once the part is complete, moved to a free
/// name made from the name the browser sent; the temporary file of a part that does not
/// complete is removed. Parts without a file name are read past.
///
/// Lives on the thread that serves the request.
class UploadReceiver {
public:
    enum class Failure {
        none,
        /// The server is stopping.
        stopped,
        /// The disk refused the bytes (full, over a limit, an I/O error): see `error()`.
        writeFailed,
    };

    /// `keepsReserve`, asked now and then while bytes are written, says whether the disk
    /// still has the room it must keep; when it says no, the upload fails as on a full
    /// disk. Unset: only the disk's own refusal stops it.
    UploadReceiver(std::filesystem::path folder, const std::atomic<bool>& stopping,
                   std::function<bool()> keepsReserve = {});

    /// Removes the temporary file of a part that did not complete.
    ~UploadReceiver();
    UploadReceiver(const UploadReceiver&) = delete;
    UploadReceiver& operator=(const UploadReceiver&) = delete;

    /// A part begins, so the one before it is complete. `sentFileName` empty: the part is no
    /// file. False on failure (then `failure()` says why).
    [[nodiscard]] bool beginPart(std::string_view sentFileName);
    /// Bytes of the current part. False on failure.
    [[nodiscard]] bool receive(const char* data, std::size_t size);
    /// The body has ended: the last part is complete. False on failure.
    [[nodiscard]] bool finish();
    /// Gives up the part in progress (a broken body): its temporary file is removed.
    void abandon();

    /// The names the completed files got, in part order.
    [[nodiscard]] const std::vector<std::string>& savedNames() const { return m_saved; }
    [[nodiscard]] Failure failure() const { return m_failure; }
    [[nodiscard]] std::error_code error() const { return m_error; }

private:
    bool completePart();
    bool fail(Failure failure, int error);

    std::filesystem::path m_folder;
    const std::atomic<bool>& m_stopping;
    std::function<bool()> m_keepsReserve;
    /// Bytes written since `m_keepsReserve` was last asked.
    std::size_t m_sinceCheck = 0;
    int m_fd = -1;
    std::filesystem::path m_temporary;
    std::string m_name;
    std::vector<std::string> m_saved;
    Failure m_failure = Failure::none;
    std::error_code m_error;
};

} // namespace vorn
