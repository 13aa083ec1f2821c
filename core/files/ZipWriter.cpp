#include "core/files/ZipWriter.h"

#include "core/files/FileOperations.h"
#include "core/files/FreeNamePlacement.h"
#include "core/files/Utf8Text.h"
#include "core/foundation/AtomicFile.h"
#include "core/foundation/UrlHelpers.h"
#include "core/foundation/WorkFileName.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

namespace vorn {
namespace {

constexpr std::size_t MAX_NAME_BYTES = 255;
constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 20;
constexpr std::uint64_t ZIP64_FROM_BYTES = 0xffffffffULL;
// Made by Unix (3), zip 3.0: readers then take the permission bits from the upper half of
// the external attributes.
constexpr uLong VERSION_MADE_BY_UNIX = (3U << 8) | 30U;
constexpr uLong FLAG_UTF8 = 0x800;

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string errnoText(int code) {
    return std::generic_category().message(code);
}

zip_fileinfo infoOf(const struct stat& status) {
    zip_fileinfo info{};
    std::tm local{};
    const std::time_t seconds = status.st_mtime;
    localtime_r(&seconds, &local);
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    const uLong type = S_ISDIR(status.st_mode) ? S_IFDIR : S_IFREG;
    info.external_fa = ((type | (status.st_mode & 0777)) << 16) | (S_ISDIR(status.st_mode) ? 0x10 : 0);
    return info;
}

ZipWriterError failure(ZipWriterError::Code code, std::string message) {
    return ZipWriterError{.code = code, .message = std::move(message)};
}

class Packer {
public:
    Packer(zipFile zip, const ZipFileReads& reads) : m_zip(zip), m_reads(reads), m_buffer(BUFFER_BYTES) {}

    // Adds `path` under `name`; false, with `error()` set, when the archive cannot be whole.
    bool add(const std::filesystem::path& path, const std::string& name) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            return true; // gone meanwhile: nothing to store
        }
        if (S_ISDIR(status.st_mode)) {
            return addFolder(path, name, status);
        }
        if (!S_ISREG(status.st_mode)) {
            return true; // links, devices and FIFOs are not packed
        }
        return addFile(path, name, status);
    }

    [[nodiscard]] const std::optional<ZipWriterError>& error() const { return m_error; }

private:
    bool addFolder(const std::filesystem::path& path, const std::string& name, const struct stat& status) {
        if (!open(name + "/", status, false)) {
            return writeFailed();
        }
        if (zipCloseFileInZip(m_zip) != ZIP_OK) {
            return writeFailed();
        }
        std::error_code error;
        for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
            // An upload or a copy still being written (or cut short) is nobody's file yet.
            if (isWorkFileName(it->path().filename().native())) {
                continue;
            }
            if (!add(it->path(), name + "/" + it->path().filename().string())) {
                return false;
            }
        }
        if (error) {
            return readFailed(path, error.message());
        }
        return true;
    }

    bool addFile(const std::filesystem::path& path, const std::string& name, const struct stat& status) {
        const Descriptor in{m_reads.open(path)};
        if (in.fd < 0) {
            return readFailed(path, errnoText(errno));
        }
        if (!open(name, status, static_cast<std::uint64_t>(status.st_size) >= ZIP64_FROM_BYTES)) {
            return writeFailed();
        }
        while (true) {
            const auto count = m_reads.read(in.fd, m_buffer.data(), m_buffer.size());
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                const int code = errno;
                zipCloseFileInZip(m_zip);
                return readFailed(path, errnoText(code));
            }
            if (count == 0) {
                break;
            }
            if (zipWriteInFileInZip(m_zip, m_buffer.data(), static_cast<unsigned>(count)) != ZIP_OK) {
                zipCloseFileInZip(m_zip);
                return writeFailed();
            }
        }
        return zipCloseFileInZip(m_zip) == ZIP_OK || writeFailed();
    }

    bool open(const std::string& name, const struct stat& status, bool zip64) {
        const auto info = infoOf(status);
        const uLong flags = Utf8Text::isValid(name) ? FLAG_UTF8 : 0;
        return zipOpenNewFileInZip4_64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                       0, VERSION_MADE_BY_UNIX, flags, zip64 ? 1 : 0) == ZIP_OK;
    }

    bool writeFailed() {
        m_error = failure(ZipWriterError::Code::writeFailed, "the archive could not be written");
        return false;
    }

    bool readFailed(const std::filesystem::path& path, const std::string& why) {
        m_error = failure(ZipWriterError::Code::readFailed, "cannot read " + path.string() + ": " + why);
        return false;
    }

    zipFile m_zip;
    const ZipFileReads& m_reads;
    std::vector<char> m_buffer;
    std::optional<ZipWriterError> m_error;
};

bool syncFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

std::optional<std::string> zipArchiveName(std::string_view typed) {
    auto name = itemNameFromPrompt(typed);
    if (!name) {
        return std::nullopt;
    }
    if (!isZip(std::filesystem::path(*name))) {
        *name += ".zip";
    }
    if (name->size() > MAX_NAME_BYTES) {
        return std::nullopt;
    }
    return *name;
}

ZipFileReads ZipFileReads::system() {
    return ZipFileReads{
        .open = [](const std::filesystem::path& file) { return ::open(file.c_str(), O_RDONLY | O_CLOEXEC); },
        .read = [](int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); },
    };
}

tl::expected<std::filesystem::path, ZipWriterError>
ZipWriter::write(const std::filesystem::path& folder, std::string_view name,
                 const std::vector<std::filesystem::path>& items) const {
    const auto staging = temporarySibling(folder / "zip");
    const int reserved = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (reserved < 0) {
        return tl::unexpected(failure(ZipWriterError::Code::writeFailed, "no temporary file in the folder"));
    }
    ::close(reserved);
    std::optional<ZipWriterError> error =
        failure(ZipWriterError::Code::writeFailed, "the archive could not be written");
    if (auto* opened = zipOpen64(staging.c_str(), APPEND_STATUS_CREATE)) {
        Packer packer(opened, m_reads);
        for (const auto& item : items) {
            if (!packer.add(item, item.filename().string())) {
                break;
            }
        }
        const bool closed = zipClose(opened, nullptr) == ZIP_OK;
        error = packer.error();
        if (!error && (!closed || !syncFile(staging))) {
            error = failure(ZipWriterError::Code::writeFailed, "the archive could not be written");
        }
    }
    if (error) {
        ::unlink(staging.c_str());
        return tl::unexpected(std::move(*error));
    }
    auto claimed = moveToFreeName(staging, folder, name);
    if (!claimed) {
        ::unlink(staging.c_str());
        return tl::unexpected(failure(ZipWriterError::Code::nameUnavailable, claimed.error().message()));
    }
    return folder / *claimed;
}

} // namespace vorn
