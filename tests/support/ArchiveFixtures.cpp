/*
 * Builds the archives and folder trees that tests unpack or compare, and offers helpers to inspect
 * the result. Tar goes through libarchive and zip through minizip, while the RAR 4 file is put
 * together byte by byte from block(), put16() and put32(). treeOf() turns a folder into a map, so
 * an extracted tree can be compared with its source in one step. The writers return void because
 * the ASSERT macros leave the function on failure; a caller goes on unless it checks for that
 * itself.
 */
#include "tests/support/ArchiveFixtures.h"

#include "tests/support/Sha256.h"
#include "tests/support/TestSupport.h"

#include <archive.h>
#include <archive_entry.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace vorn::test {
namespace {

// Low byte first, whatever the byte order of the machine: 0x1234 becomes 0x34, 0x12. Higher bits
// are dropped.
void put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

std::uint32_t crcOf(const std::string& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A RAR 4 block: the header's CRC (low half of the CRC-32 of the rest) and the rest.
std::string block(const std::string& rest) {
    std::string out;
    put16(out, crcOf(rest) & 0xffff);
    return out + rest;
}

} // namespace

void writeTar(const std::filesystem::path& path, const std::vector<FixtureEntry>& entries) {
    auto* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_none(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& e : entries) {
        auto* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, e.mode);
        // A fixed time keeps the archive independent of the clock.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
        case FixtureEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size belongs in the header, so it must be set before archive_write_header;
            // libarchive does not write more data than was announced.
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
            break;
        case FixtureEntry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case FixtureEntry::Kind::symbolicLink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.link.c_str());
            break;
        case FixtureEntry::Kind::hardLink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.link.c_str());
            break;
        case FixtureEntry::Kind::device:
            archive_entry_set_filetype(entry, AE_IFCHR);
            archive_entry_set_rdev(entry, makedev(1, 3));
            break;
        }
        // A name that is not UTF-8 only draws a warning: it is stored as it is.
        ASSERT_GE(archive_write_header(a, entry), ARCHIVE_WARN) << archive_error_string(a);
        if (!e.data.empty()) {
            archive_write_data(a, e.data.data(), e.data.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

void writeZip(const std::filesystem::path& path, const std::vector<FixtureEntry>& entries) {
    auto* zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& e : entries) {
        zip_fileinfo info{};
        unsigned type = S_IFREG;
        // A hard link has no branch below, so it is stored as a regular file with its own data and
        // its link is ignored.
        std::string data = e.data;
        if (e.kind == FixtureEntry::Kind::folder) {
            type = S_IFDIR;
        } else if (e.kind == FixtureEntry::Kind::symbolicLink) {
            type = S_IFLNK;
            // Zip keeps the target of a symbolic link as the contents of the entry.
            data = e.link;
        } else if (e.kind == FixtureEntry::Kind::device) {
            type = S_IFCHR;
        }
        // The Unix type and mode sit in the upper 16 bits. A regular file with mode 0644 gives
        // 0x81a4, stored as 0x81a40000. Readers take it as a Unix mode because the upper byte of
        // the version field passed below is 3, for Unix.
        info.external_fa = static_cast<uLong>(type | e.mode) << 16;
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, (3U << 8) | 30U, 0x800, 0),
                  ZIP_OK);
        if (!data.empty()) {
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        }
        zipCloseFileInZip(zip);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void writeZeroZip(const std::filesystem::path& path, const std::string& name, std::uint64_t size) {
    auto* zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    // The last argument turns on zip64, needed once the size no longer fits the 32-bit field;
    // 0xffffffff itself is reserved as the marker for that.
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 0,
                                      -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3U << 8) | 30U, 0,
                                      size >= 0xffffffffULL ? 1 : 0),
              ZIP_OK);
    const std::string zeros(1 << 20, '\0');
    // Writes in pieces of up to 1 MiB, so a huge entry needs little memory. For 2.5 MiB the pieces
    // are 1, 1 and 0.5 MiB; for size 0 nothing is written.
    for (std::uint64_t left = size; left > 0;) {
        const auto count = static_cast<unsigned>(std::min<std::uint64_t>(left, zeros.size()));
        zipWriteInFileInZip(zip, zeros.data(), count);
        left -= count;
    }
    zipCloseFileInZip(zip);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void writeStoredRar4(const std::filesystem::path& path, const std::vector<FixtureEntry>& entries) {
    // The length is given because the signature ends in a NUL byte, which would otherwise be cut
    // off.
    std::string out = std::string("Rar!\x1a\x07\x00", 7);
    std::string main;
    main.push_back(0x73);
    put16(main, 0);
    // Header sizes include the two CRC bytes that block() puts in front: 2 + 1 type + 2 flags + 2
    // size + 6 more bytes make 13.
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    out += block(main);
    for (const auto& e : entries) {
        const bool folder = e.kind == FixtureEntry::Kind::folder;
        const std::string data = folder ? std::string() : e.data;
        std::string header;
        header.push_back(0x74);
        // Long block, names in UTF-8 (the Unicode flag with a name without NUL), and the
        // folder flags for a folder.
        put16(header, 0x8000 | 0x200 | (folder ? 0xe0 : 0));
        // The fixed fields take 32 bytes with the CRC, and the name follows them. A field added or
        // removed below must change this number too.
        put16(header, static_cast<unsigned>(32 + e.name.size()));
        // Packed and unpacked size are equal because the data is stored uncompressed. Both are 32
        // bits wide, so an entry must stay below 4 GiB.
        put32(header, static_cast<std::uint32_t>(data.size()));
        put32(header, static_cast<std::uint32_t>(data.size()));
        header.push_back(3); // made on Unix
        put32(header, crcOf(data));
        // The year counts from 1980, so 44 means 2024; month and day start at bits 21 and 16.
        put32(header, (44U << 25) | (1U << 21) | (1U << 16)); // 2024-01-01
        header.push_back(20);
        header.push_back(0x30); // stored
        put16(header, static_cast<unsigned>(e.name.size()));
        put32(header, (folder ? S_IFDIR | 0755 : S_IFREG | e.mode));
        header += e.name;
        // The data follows the block and is not part of the header's CRC; it has its own, written
        // above.
        out += block(header) + data;
    }
    std::string end;
    end.push_back(0x7b);
    put16(end, 0x4000);
    put16(end, 7);
    out += block(end);
    writeFile(path, out);
}

std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    std::map<std::string, std::string> tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::end(it); ++it) {
        const auto relative = std::filesystem::relative(it->path(), root).generic_string();
        // Links are tested first, because is_directory() and file_size() follow them, and
        // file_size() throws on a link whose target is gone.
        if (it->is_symlink()) {
            tree[relative] = "<link>";
        } else if (it->is_directory()) {
            // Folders get an entry as well, so a lost empty folder shows up as a difference.
            tree[relative] = "<folder>";
        } else if (it->file_size() <= 64) {
            tree[relative] = readFile(it->path());
        } else {
            // Contents over 64 bytes are replaced by their hash, which keeps the map small and
            // failure messages readable.
            tree[relative] = "sha256:" + sha256OfFile(it->path());
        }
    }
    return tree;
}

void makeSampleTree(const std::filesystem::path& root) {
    writeFile(root / "readme.txt", "hello\n");
    // At 70003 bytes this file is compared by hash in treeOf(), and the different ending reveals a
    // cut or misplaced tail.
    writeFile(root / "caf\xc3\xa9" / "\xe6\x97\xa5\xe6\x9c\xac.txt", std::string(70000, 'x') + "end");
    writeFile(root / "bin" / "run.sh", "#!/bin/sh\necho hi\n");
    std::filesystem::permissions(root / "bin" / "run.sh", std::filesystem::perms(0755));
    std::filesystem::create_directories(root / "empty" / "inner");
}

std::string noise(std::size_t size) {
    // The seed is fixed, so a given size gives the same bytes on each call, and a shorter result
    // is the beginning of a longer one. Such bytes hardly compress.
    std::mt19937 generator(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit code. A command that exits with 2 gives 2; one
    // ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::filesystem::path> leftoverWorkFiles(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        // Matches the marker anywhere in the last part of the path, for folders as well as files.
        // An empty result means that no such name is left under root.
        if (item.path().filename().string().find(".partial-") != std::string::npos) {
            found.push_back(item.path());
        }
    }
    return found;
}

} // namespace vorn::test
