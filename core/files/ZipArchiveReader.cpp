/*
 * Walks a zip's central directory with minizip, turns each record into an ArchiveEntry and unpacks
 * the current entry's data on request. The minizip handle holds the position that the methods
 * share; m_started tells next() whether to step on or begin at the first record, and m_fileOpen
 * tells whether the current entry's data is open. A caller moves with next(), then calls read()
 * until it gives 0, or calls next() again at once to skip the data.
 */
#include "core/files/ZipArchiveReader.h"

#include "core/files/Utf8Text.h"

#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unicode/ucnv.h>

#include <ctime>
#include <vector>

namespace vorn {
namespace {

constexpr unsigned long FLAG_ENCRYPTED = 0x1;
constexpr unsigned long FLAG_UTF8 = 0x800;
constexpr unsigned long MADE_BY_UNIX = 3;
constexpr unsigned long DOS_FOLDER = 0x10;

unzFile handle(void* h) {
    return static_cast<unzFile>(h);
}

ArchiveReadError damaged(std::string message) {
    return ArchiveReadError{.code = ArchiveReadError::Code::damaged, .message = std::move(message)};
}

std::string fromCp437(std::string_view stored) {
    // A CP437 character takes at most three bytes in UTF-8, so four per stored byte plus one for
    // the terminator is always enough room. The returned length leaves the terminator out.
    std::vector<char> converted(stored.size() * 4 + 1);
    UErrorCode status = U_ZERO_ERROR;
    const auto length = ucnv_convert("UTF-8", "ibm-437", converted.data(), static_cast<int32_t>(converted.size()),
                                     stored.data(), static_cast<int32_t>(stored.size()), &status);
    if (U_FAILURE(status)) {
        return Utf8Text::replacingInvalid(stored, '_');
    }
    return std::string(converted.data(), static_cast<std::size_t>(length));
}

// The high byte of the version field names the system that made the entry, and only for Unix does
// the upper half of the attributes hold a mode: 0xA1FF0000 gives 0120777, a link. A Unix mode of 0
// says nothing about the type, so it falls through to the test on the name's last character, as do
// regular files and DOS entries without the folder bit.
ArchiveEntryKind kindOf(const unz_file_info64& info, std::string_view name) {
    if ((info.version >> 8) == MADE_BY_UNIX) {
        const auto mode = static_cast<mode_t>(info.external_fa >> 16);
        if (S_ISLNK(mode)) {
            return ArchiveEntryKind::symbolicLink;
        }
        if (S_ISDIR(mode)) {
            return ArchiveEntryKind::folder;
        }
        if (mode != 0 && !S_ISREG(mode)) {
            return ArchiveEntryKind::other;
        }
    } else if ((info.external_fa & DOS_FOLDER) != 0) {
        return ArchiveEntryKind::folder;
    }
    return name.ends_with('/') || name.ends_with('\\') ? ArchiveEntryKind::folder : ArchiveEntryKind::file;
}

std::chrono::system_clock::time_point dateOf(const tm_unz& stored) {
    std::tm local{};
    local.tm_sec = static_cast<int>(stored.tm_sec);
    local.tm_min = static_cast<int>(stored.tm_min);
    local.tm_hour = static_cast<int>(stored.tm_hour);
    local.tm_mday = static_cast<int>(stored.tm_mday);
    local.tm_mon = static_cast<int>(stored.tm_mon);
    // minizip gives the full year while std::tm counts from 1900, so 2024 becomes 124; months
    // count from 0 in both.
    local.tm_year = static_cast<int>(stored.tm_year) - 1900;
    // Zip times are local and carry no daylight saving mark, so mktime is left to work it out.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

} // namespace

tl::expected<std::unique_ptr<ZipArchiveReader>, ArchiveReadError>
ZipArchiveReader::open(const std::filesystem::path& archive) {
    auto* opened = unzOpen64(archive.c_str());
    if (opened == nullptr) {
        return tl::unexpected(damaged("not a zip archive"));
    }
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<ZipArchiveReader>(new ZipArchiveReader(opened));
}

ZipArchiveReader::ZipArchiveReader(void* h) : m_handle(h) {}

ZipArchiveReader::~ZipArchiveReader() {
    if (m_fileOpen) {
        unzCloseCurrentFile(handle(m_handle));
    }
    unzClose(handle(m_handle));
}

std::optional<std::uint64_t> ZipArchiveReader::declaredTotalSize() {
    // Walks the central directory only; the entry reading starts again from the first.
    std::uint64_t total = 0;
    for (int status = unzGoToFirstFile(handle(m_handle)); status == UNZ_OK;
         status = unzGoToNextFile(handle(m_handle))) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(handle(m_handle), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        total += info.uncompressed_size;
    }
    // The walk has moved the shared position, so next() must go back to the first record. Called
    // halfway through a listing, this restarts it.
    m_started = false;
    return total;
}

tl::expected<std::optional<ArchiveEntry>, ArchiveReadError> ZipArchiveReader::next() {
    if (m_fileOpen) {
        unzCloseCurrentFile(handle(m_handle));
        m_fileOpen = false;
    }
    const int moved = m_started ? unzGoToNextFile(handle(m_handle)) : unzGoToFirstFile(handle(m_handle));
    m_started = true;
    if (moved == UNZ_END_OF_LIST_OF_FILE) {
        return std::nullopt;
    }
    if (moved != UNZ_OK) {
        return tl::unexpected(damaged("central directory unreadable"));
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(handle(m_handle), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return tl::unexpected(damaged("entry header unreadable"));
    }
    // The first call only learned the name's length; the second fills a string of exactly that
    // size, for which minizip writes no terminator.
    std::string stored(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(handle(m_handle), &info, stored.data(), static_cast<uLong>(stored.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        return tl::unexpected(damaged("entry name unreadable"));
    }
    ArchiveEntry entry;
    // Plain ASCII names are valid UTF-8 and pass unchanged. A lone byte 0x81 without the flag is
    // not, so it is read as CP437 and becomes "ü".
    const bool utf8 = (info.flag & FLAG_UTF8) != 0 || Utf8Text::isValid(stored);
    entry.name = utf8 ? stored : fromCp437(stored);
    entry.kind = kindOf(info, entry.name);
    if ((info.version >> 8) == MADE_BY_UNIX) {
        // Keeps the permission, setuid, setgid and sticky bits and drops the file type, which
        // kindOf has already told: 0100755 becomes 0755.
        entry.mode = static_cast<std::uint32_t>((info.external_fa >> 16) & 07777);
    }
    entry.declaredSize = info.uncompressed_size;
    entry.modificationDate = dateOf(info.tmu_date);
    entry.encrypted = (info.flag & FLAG_ENCRYPTED) != 0;
    return entry;
}

tl::expected<std::size_t, ArchiveReadError> ZipArchiveReader::read(std::span<std::byte> buffer) {
    if (!m_fileOpen) {
        if (unzOpenCurrentFile(handle(m_handle)) != UNZ_OK) {
            return tl::unexpected(damaged("entry cannot be opened (unknown method or bad header)"));
        }
        m_fileOpen = true;
    }
    // minizip takes an unsigned size but returns the count as an int, so one call is held to 1
    // GiB; a larger buffer is filled only in part.
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(buffer.size(), 1U << 30));
    const int count = unzReadCurrentFile(handle(m_handle), buffer.data(), chunk);
    if (count < 0) {
        return tl::unexpected(damaged("entry data unreadable"));
    }
    // A count of 0 is taken as the end of the entry, so the buffer must not be empty. minizip
    // compares the checksum when the entry is closed, which is why damage can still be reported
    // here after all data was handed out. A further read() would open the same entry again from
    // its start.
    if (count == 0) {
        m_fileOpen = false;
        if (unzCloseCurrentFile(handle(m_handle)) != UNZ_OK) {
            return tl::unexpected(damaged("entry fails its check"));
        }
    }
    return static_cast<std::size_t>(count);
}

} // namespace vorn
