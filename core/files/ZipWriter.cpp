/*
 * Packs files and folder trees into a zip under a temporary name and gives it its final name only
 * once it is complete and flushed. ZipWriter::write reserves the temporary file, lets a Packer add
 * each item through one open minizip handle, closes the archive, syncs it and then moves it into
 * place. Each failure on that path removes the temporary file before returning. zipArchiveName
 * stands apart and turns typed text into a usable file name.
 */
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

#include <cstdio>
#include <ctime>
#include <memory>

namespace vorn {
namespace {

constexpr std::size_t MAX_NAME_BYTES = 255;
constexpr std::size_t BUFFER_BYTES = std::size_t{1} << 20;
// In the 32-bit size field 0xffffffff is the marker for a size kept in the zip64 record, so a file
// of exactly that many bytes already needs zip64.
constexpr std::uint64_t ZIP64_FROM_BYTES = 0xffffffffULL;
// Made by Unix (3), zip 3.0: readers then take the permission bits from the upper half of
// the external attributes.
constexpr uLong VERSION_MADE_BY_UNIX = (3U << 8) | 30U;
constexpr uLong FLAG_UTF8 = 0x800;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Builds the date and attributes of one entry. The date is local time because zip dates carry no
// zone, and minizip takes the full year, hence the 1900 added back.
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
    // The Unix mode goes in the upper half and the DOS folder bit in the lower: a file with mode
    // 0644 gives 0x81A40000, a folder with 0755 gives 0x41ED0010. Setuid, setgid and sticky bits
    // are masked out.
    info.external_fa = ((type | (status.st_mode & 0777)) << 16) | (S_ISDIR(status.st_mode) ? 0x10 : 0);
    return info;
}

// Adds items to an open archive, which it does not close. One buffer serves the whole recursion,
// since a file is copied to its end before the next add() begins.
class Packer {
public:
    explicit Packer(zipFile zip) : m_zip(zip), m_buffer(BUFFER_BYTES) {}

    // Adds `path` under `name`; false when the archive could not be written.
    bool add(const std::filesystem::path& path, const std::string& name) {
        struct stat status {};
        // lstat looks at a link itself and not at its target, so a link to a parent folder cannot
        // send the recursion round in a loop.
        if (::lstat(path.c_str(), &status) != 0) {
            return true; // gone meanwhile: nothing to store
        }
        if (S_ISDIR(status.st_mode)) {
            // The folder gets an entry of its own, with a trailing slash and no data, so that an
            // empty folder is stored too.
            if (!open(name + "/", status, false)) {
                return false;
            }
            zipCloseFileInZip(m_zip);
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
            return true;
        }
        if (!S_ISREG(status.st_mode)) {
            return true; // links, devices and FIFOs are not packed
        }
        std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rbe"));
        if (!in) {
            return true;
        }
        // The choice for zip64 has to be made before the data is written, so it rests on the size
        // lstat gave.
        if (!open(name, status, static_cast<std::uint64_t>(status.st_size) >= ZIP64_FROM_BYTES)) {
            return false;
        }
        bool ok = true;
        while (ok) {
            const auto count = std::fread(m_buffer.data(), 1, m_buffer.size(), in.get());
            if (count == 0) {
                break;
            }
            ok = zipWriteInFileInZip(m_zip, m_buffer.data(), static_cast<unsigned>(count)) == ZIP_OK;
        }
        // The close comes first in the condition so that it runs after a failed write as well; it
        // finishes the entry and may itself fail.
        return zipCloseFileInZip(m_zip) == ZIP_OK && ok;
    }

private:
    bool open(const std::string& name, const struct stat& status, bool zip64) {
        const auto info = infoOf(status);
        // A name that is not valid UTF-8 is stored with its bytes unchanged and without the flag,
        // so the entry makes no false promise about its encoding.
        const uLong flags = Utf8Text::isValid(name) ? FLAG_UTF8 : 0;
        // The negative window size asks zlib for a raw deflate stream, the form zip entries hold,
        // without zlib's own header and trailer.
        return zipOpenNewFileInZip4_64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                       0, VERSION_MADE_BY_UNIX, flags, zip64 ? 1 : 0) == ZIP_OK;
    }

    zipFile m_zip;
    std::vector<char> m_buffer;
};

ZipWriterError failure(ZipWriterError::Code code, std::string message) {
    return ZipWriterError{.code = code, .message = std::move(message)};
}

// minizip has closed its own stream by now, so the file is opened once more; fsync flushes the
// file's data whichever descriptor wrote it.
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
    // The limit counts bytes and is checked after the suffix is added: 251 bytes without ".zip"
    // become 255 and pass, 252 become 256 and are refused.
    if (name->size() > MAX_NAME_BYTES) {
        return std::nullopt;
    }
    return *name;
}

tl::expected<std::filesystem::path, ZipWriterError> ZipWriter::write(const std::filesystem::path& folder,
                                                                     std::string_view name,
                                                                     const std::vector<std::filesystem::path>& items) {
    const auto staging = temporarySibling(folder / "zip");
    // O_EXCL makes the call fail if the name exists, so no other file is overwritten; zipOpen64
    // then reopens the reserved file and truncates it.
    const int reserved = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (reserved < 0) {
        return tl::unexpected(failure(ZipWriterError::Code::writeFailed, "no temporary file in the folder"));
    }
    ::close(reserved);
    bool written = false;
    {
        auto* opened = zipOpen64(staging.c_str(), APPEND_STATUS_CREATE);
        if (opened != nullptr) {
            Packer packer(opened);
            written = true;
            for (const auto& item : items) {
                if (!packer.add(item, item.filename().string())) {
                    written = false;
                    break;
                }
            }
            // zipClose stands first so that it runs after a failed add too: it writes the central
            // directory and frees the handle.
            written = zipClose(opened, nullptr) == ZIP_OK && written;
        }
    }
    if (!written || !syncFile(staging)) {
        ::unlink(staging.c_str());
        return tl::unexpected(failure(ZipWriterError::Code::writeFailed, "the archive could not be written"));
    }
    auto claimed = moveToFreeName(staging, folder, name);
    if (!claimed) {
        ::unlink(staging.c_str());
        return tl::unexpected(failure(ZipWriterError::Code::nameUnavailable, claimed.error().message()));
    }
    // The claimed name can differ from the one asked for, so the path is built from the result.
    return folder / *claimed;
}

} // namespace vorn
