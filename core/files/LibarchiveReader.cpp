/*
 * Reads RAR, 7z, tar and single-file compressed archives through libarchive as a forward-only
 * stream. open sets up the decoder for one format, next moves to the following entry and fills in
 * its description, and read then delivers that entry's data piece by piece. All three work on the
 * one handle that the reader owns and frees, so the position is shared between them. Failures go
 * through lastError, which tells password problems from damage by the wording of the library's
 * message.
 */
#include "core/files/LibarchiveReader.h"

#include "core/files/Utf8Text.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <cctype>

namespace vorn {
namespace {

constexpr std::size_t READ_BLOCK_BYTES = 1 << 20;

archive* handle(void* h) {
    return static_cast<archive*>(h);
}

// libarchive converts names through the calling thread's character set; under the C
// locale every name that is not ASCII is lost. Each call into it runs under C.UTF-8 for
// this thread only, so the process locale stays as it is.
class Utf8ThreadLocale {
public:
    Utf8ThreadLocale() {
        // Created once, on first use, and kept for the life of the process, since several threads
        // may have it in use. If the system lacks C.UTF-8 the value is null, and the thread's
        // locale is left alone in both constructor and destructor.
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr)) {
            m_previous = uselocale(utf8);
        }
    }
    ~Utf8ThreadLocale() {
        if (m_previous != static_cast<locale_t>(nullptr)) {
            uselocale(m_previous);
        }
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

// Takes a copy because it lowers the text in place, so "Encrypted file" matches "encrypt". The
// lambda takes unsigned char because tolower is undefined for negative char values.
bool mentionsEncryption(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("encrypt") != std::string::npos || text.find("password") != std::string::npos ||
           text.find("passphrase") != std::string::npos;
}

ArchiveEntryKind kindOf(archive_entry* entry) {
    // Checked before the file type, because a hard link entry can also carry the type of a regular
    // file and would then be taken for one with content of its own.
    if (archive_entry_hardlink(entry) != nullptr) {
        return ArchiveEntryKind::hardLink;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        return ArchiveEntryKind::file;
    case AE_IFDIR:
        return ArchiveEntryKind::folder;
    case AE_IFLNK:
        return ArchiveEntryKind::symbolicLink;
    default:
        return ArchiveEntryKind::other;
    }
}

// Prefers the converted UTF-8 name. When the conversion gives null, the raw bytes are used with
// their invalid parts replaced by '_', and if both are null the name is empty.
std::string nameOf(const char* utf8, const char* raw) {
    if (utf8 != nullptr) {
        return utf8;
    }
    return raw == nullptr ? std::string() : Utf8Text::replacingInvalid(raw, '_');
}

} // namespace

tl::expected<std::unique_ptr<LibarchiveReader>, ArchiveReadError>
LibarchiveReader::open(const std::filesystem::path& archivePath, LibarchiveFormat format, std::string rawEntryName) {
    const Utf8ThreadLocale locale;
    auto* a = archive_read_new();
    if (a == nullptr) {
        return tl::unexpected(ArchiveReadError{.code = ArchiveReadError::Code::damaged, .message = "no memory"});
    }
    switch (format) {
    case LibarchiveFormat::rar:
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
        break;
    case LibarchiveFormat::sevenZip:
        archive_read_support_format_7zip(a);
        break;
    case LibarchiveFormat::tar:
        archive_read_support_format_tar(a);
        archive_read_support_filter_all(a);
        break;
    case LibarchiveFormat::xz:
        // The raw format treats the decoded stream as one entry without a header of its own, which
        // is why the caller supplies the name in rawEntryName.
        archive_read_support_format_raw(a);
        archive_read_support_filter_all(a);
        break;
    }
    // The reader owns the handle from here on, so the error return below frees it too. lastError
    // builds its result while the reader, and with it the handle's error text, still exists.
    std::unique_ptr<LibarchiveReader> reader(new LibarchiveReader(a, format, std::move(rawEntryName)));
    if (archive_read_open_filename(a, archivePath.c_str(), READ_BLOCK_BYTES) != ARCHIVE_OK) {
        return tl::unexpected(reader->lastError("open"));
    }
    return reader;
}

LibarchiveReader::LibarchiveReader(void* h, LibarchiveFormat format, std::string rawEntryName)
    : m_handle(h), m_format(format), m_rawEntryName(std::move(rawEntryName)) {}

LibarchiveReader::~LibarchiveReader() {
    const Utf8ThreadLocale locale;
    archive_read_free(handle(m_handle));
}

ArchiveReadError LibarchiveReader::lastError(std::string_view what) const {
    const char* text = archive_error_string(handle(m_handle));
    std::string message = std::string(what) + ": " + (text != nullptr ? text : "unknown error");
    // Has to be worked out before message is moved into the result.
    const bool password = mentionsEncryption(message);
    return ArchiveReadError{.code = password ? ArchiveReadError::Code::password : ArchiveReadError::Code::damaged,
                            .message = std::move(message)};
}

// Has three outcomes: an entry, an empty optional at the regular end of the archive, or an error.
// Callers must check for the error before they look at the optional.
tl::expected<std::optional<ArchiveEntry>, ArchiveReadError> LibarchiveReader::next() {
    const Utf8ThreadLocale locale;
    archive_entry* header = nullptr;
    const int status = archive_read_next_header(handle(m_handle), &header);
    if (status == ARCHIVE_EOF) {
        return std::nullopt;
    }
    // A warning still comes with a usable header, for instance when a name could not be converted,
    // so the entry is kept; nameOf deals with such names.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
        return tl::unexpected(lastError("entry header"));
    }
    ArchiveEntry entry;
    if (m_format == LibarchiveFormat::xz) {
        // The raw format takes any bytes; only a file some filter decoded is an xz file.
        if (archive_filter_code(handle(m_handle), 0) == ARCHIVE_FILTER_NONE) {
            return tl::unexpected(
                ArchiveReadError{.code = ArchiveReadError::Code::damaged, .message = "not a compressed file"});
        }
        entry.name = m_rawEntryName;
        entry.kind = ArchiveEntryKind::file;
    } else {
        entry.name = nameOf(archive_entry_pathname_utf8(header), archive_entry_pathname(header));
        entry.kind = kindOf(header);
        if (entry.kind == ArchiveEntryKind::hardLink) {
            entry.linkTarget = nameOf(archive_entry_hardlink_utf8(header), archive_entry_hardlink(header));
        }
        entry.mode = static_cast<std::uint32_t>(archive_entry_perm(header));
        // An unset or negative size leaves declaredSize as it was constructed, and the sign check
        // keeps a negative value from turning into a huge unsigned one.
        if (archive_entry_size_is_set(header) != 0 && archive_entry_size(header) >= 0) {
            entry.declaredSize = static_cast<std::uint64_t>(archive_entry_size(header));
        }
        if (archive_entry_mtime_is_set(header) != 0) {
            entry.modificationDate = std::chrono::system_clock::from_time_t(archive_entry_mtime(header));
        }
        entry.encrypted = archive_entry_is_encrypted(header) != 0;
    }
    return entry;
}

tl::expected<std::size_t, ArchiveReadError> LibarchiveReader::read(std::span<std::byte> buffer) {
    const Utf8ThreadLocale locale;
    // Returns the number of bytes placed in buffer, with 0 at the end of the entry's data; an
    // empty buffer gives 0 too, so callers that loop until 0 need a non-empty one. libarchive's
    // warning codes are negative as well, so here, unlike in next, a warning is returned as an
    // error.
    const auto count = archive_read_data(handle(m_handle), buffer.data(), buffer.size());
    if (count < 0) {
        return tl::unexpected(lastError("entry data"));
    }
    return static_cast<std::size_t>(count);
}

} // namespace vorn
