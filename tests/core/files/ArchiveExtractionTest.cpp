/*
 * Builds archives with fixture writers and command-line tools, unpacks them with
 * ArchiveExtraction, and compares the status, the reason and the tree on disk with what is
 * expected. Every extraction goes into the same folder, which is emptied first, so a result must
 * be checked before the next archive is unpacked. The shell commands need zip, 7zz, tar and xz to
 * be installed. A last table checks how a file name selects the reader.
 */
#include "core/files/ArchiveExtraction.h"

#include "core/files/ArchiveKind.h"
#include "core/files/LzmaFileType.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>

namespace vorn {
namespace {

using test::FixtureEntry;
using Kind = FixtureEntry::Kind;
using Reason = ArchiveExtractionResult::Reason;
using Status = ArchiveExtractionResult::Status;
using Tree = std::map<std::string, std::string>;

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// Keeps the source tree, the archives and a folder that extraction must not touch as siblings in
// one temporary directory. The target lies inside docs, so a climbing or absolute entry has real
// places to land if it gets out.
class ArchiveExtractionTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(src());
        std::filesystem::create_directories(docs());
        std::filesystem::create_directories(outside());
    }

    std::filesystem::path src() const { return m_dir.path() / "src"; }
    std::filesystem::path docs() const { return m_dir.path() / "docs"; }
    std::filesystem::path outside() const { return m_dir.path() / "outside"; }

    // Extracts `archive` into a new folder "out" beside it, as the file manager does.
    ArchiveExtractionResult extract(const std::filesystem::path& archive, ArchiveSpaceBudget budget = {}) {
        // Clearing the folder keeps files of an earlier archive out of the next comparison. It
        // also restores the target after a failed extraction has removed it.
        std::filesystem::remove_all(target());
        std::filesystem::create_directory(target());
        // An unrecognised name records a failure but does not stop the test; zip is then used
        // merely so that there is a value to pass on.
        const auto kind = archiveKind(archive);
        EXPECT_TRUE(kind) << archive;
        return ArchiveExtraction::extract(archive, kind.value_or(ArchiveKind::zip), target(), std::move(budget));
    }
    std::filesystem::path target() const { return docs() / "out"; }

    // `limit` bytes free, less what the target holds so far.
    ArchiveSpaceBudget budgetOf(std::uint64_t limit) const {
        // The callback walks the target again on each call, so its answer shrinks as files are
        // written: with a limit of 16 MiB and 5 MiB on disk it reports 11 MiB. The sizes are
        // unsigned, so the comparison returns 0 where the subtraction would wrap. The target must
        // exist when it is called, because the directory iterator throws otherwise, and the
        // fixture must outlive the budget.
        return ArchiveSpaceBudget{.freeBytes =
                                      [this, limit] {
                                          std::uint64_t used = 0;
                                          for (const auto& item :
                                               std::filesystem::recursive_directory_iterator(target())) {
                                              used += item.is_regular_file() ? item.file_size() : 0;
                                          }
                                          return used >= limit ? 0 : limit - used;
                                      },
                                  .reserveBytes = 0};
    }

    test::TemporaryDirectory m_dir;
};

TEST_F(ArchiveExtractionTest, RoundTripsKeepTheTreeItsNamesModesAndEmptyFolders) {
    test::makeSampleTree(src());
    const auto s = src().string();
    const auto d = docs().string();
    struct Case {
        std::string archive;
        std::string command;
    };
    // Each command packs the contents of src rather than the folder itself, so the unpacked tree
    // can be compared with src directly.
    const Case cases[] = {
        {.archive = "a.zip", .command = "cd " + s + " && zip -qr " + d + "/a.zip ."},
        {.archive = "a.7z", .command = "cd " + s + " && 7zz a -bd -bso0 " + d + "/a.7z ."},
        {.archive = "a.tar.xz", .command = "tar cJf " + d + "/a.tar.xz -C " + s + " ."},
        {.archive = "a.tar", .command = "tar cf " + d + "/a.tar -C " + s + " ."},
    };
    for (const auto& c : cases) {
        // A missing tool or failed command ends the test here, before an absent archive is read.
        ASSERT_EQ(test::shell(c.command), 0) << c.command;
        const auto result = extract(docs() / c.archive);
        EXPECT_EQ(result.status, Status::ok) << c.archive;
        EXPECT_EQ(result.skipped, 0U) << c.archive;
        EXPECT_EQ(test::treeOf(target()), test::treeOf(src())) << c.archive;
        // The trees hold only names and contents, so permissions need their own check: the script
        // must keep its execute bits and the text file must not gain any.
        const auto mode = std::filesystem::status(target() / "bin" / "run.sh").permissions();
        EXPECT_EQ(mode, std::filesystem::perms(0755)) << c.archive;
        EXPECT_EQ(std::filesystem::status(target() / "readme.txt").permissions(), std::filesystem::perms(0644));
    }
}

TEST_F(ArchiveExtractionTest, ReadsStoredRar4AndRawXzFiles) {
    // Both folders have entries of their own; the empty one can appear in the tree only through
    // its entry.
    test::writeStoredRar4(docs() / "a.rar", {{.name = "caf\xc3\xa9", .kind = Kind::folder},
                                             {.name = "caf\xc3\xa9/\xe6\x97\xa5.txt", .data = "rar data"},
                                             {.name = "empty", .kind = Kind::folder},
                                             {.name = "top.txt", .data = "top"}});
    EXPECT_EQ(extract(docs() / "a.rar").status, Status::ok);
    EXPECT_EQ(test::treeOf(target()), (Tree{{"caf\xc3\xa9", "<folder>"},
                                            {"caf\xc3\xa9/\xe6\x97\xa5.txt", "rar data"},
                                            {"empty", "<folder>"},
                                            {"top.txt", "top"}}));

    // A raw xz file holds a single stream, and its output is named after the archive without the
    // suffix, so guitar.xz gives guitar. The name also ends in "tar.xz" without the dot, which
    // must not make it a tar.
    test::writeFile(docs() / "guitar", "tabs\n");
    ASSERT_EQ(test::shell("xz -k " + (docs() / "guitar").string()), 0);
    EXPECT_EQ(extract(docs() / "guitar.xz").status, Status::ok);
    EXPECT_EQ(test::treeOf(target()), (Tree{{"guitar", "tabs\n"}}));
}

TEST_F(ArchiveExtractionTest, HostileEntriesNeverLeaveTheTargetNorLeaveLinks) {
    const auto secret = (outside() / "secret").string();
    test::writeFile(outside() / "secret", "s");
    struct Case {
        std::string archive;
        std::vector<FixtureEntry> entries;
        Status status;
        Tree tree{};
    };
    const FixtureEntry ok{.name = "ok.txt", .data = "fine"};
    // One refused entry makes the result partial while the good entries are still written. In
    // linkout.tar the link is dropped, so lnk becomes a real folder and its file stays inside the
    // target. A hard link to an entry already unpacked comes out as a file with the same contents,
    // and "./" stands for the target itself, so neither counts as skipped.
    const Case cases[] = {
        {.archive = "dots.tar",
         .entries = {{.name = "../x", .data = "x"}, {.name = "a/../../x", .data = "x"}, ok},
         .status = Status::partial,
         .tree = {{"ok.txt", "fine"}}},
        {.archive = "abs.tar",
         .entries = {{.name = "/" + (outside() / "abs").string(), .data = "x"}, ok},
         .status = Status::partial,
         .tree = {{"ok.txt", "fine"}}},
        {.archive = "backslash.tar",
         .entries = {{.name = "a\\..\\..\\x", .data = "x"}, ok},
         .status = Status::partial,
         .tree = {{"ok.txt", "fine"}}},
        {.archive = "linkout.tar",
         .entries = {{.name = "lnk", .kind = Kind::symbolicLink, .link = outside().string()},
                     {.name = "lnk/pwned", .data = "p"}},
         .status = Status::partial,
         .tree = {{"lnk", "<folder>"}, {"lnk/pwned", "p"}}},
        {.archive = "hardout.tar",
         .entries = {{.name = "h", .kind = Kind::hardLink, .link = "../outside/secret"},
                     {.name = "h2", .kind = Kind::hardLink, .link = secret},
                     ok},
         .status = Status::partial,
         .tree = {{"ok.txt", "fine"}}},
        {.archive = "hardin.tar",
         .entries = {ok, {.name = "d/copy.txt", .kind = Kind::hardLink, .link = "ok.txt"}},
         .status = Status::ok,
         .tree = {{"ok.txt", "fine"}, {"d", "<folder>"}, {"d/copy.txt", "fine"}}},
        {.archive = "device.tar",
         .entries = {{.name = "null", .kind = Kind::device}, ok},
         .status = Status::partial,
         .tree = {{"ok.txt", "fine"}}},
        {.archive = "root.tar",
         .entries = {{.name = "./", .kind = Kind::folder}, ok},
         .status = Status::ok,
         .tree = {{"ok.txt", "fine"}}},
        {.archive = "setuid.tar",
         .entries = {{.name = "tool", .data = "bin", .mode = 06755}},
         .status = Status::ok,
         .tree = {{"tool", "bin"}}},
        {.archive = "slip.zip",
         .entries = {{.name = "../x", .data = "x"}, {.name = "/abs", .data = "x"}, ok},
         .status = Status::partial,
         .tree = {{"ok.txt", "fine"}}},
        {.archive = "link.zip",
         .entries = {{.name = "l", .kind = Kind::symbolicLink, .link = secret},
                     {.name = "dev", .kind = Kind::device},
                     ok},
         .status = Status::partial,
         .tree = {{"ok.txt", "fine"}}},
    };
    for (const auto& c : cases) {
        const auto archive = docs() / c.archive;
        // The fixture writer has to match the extension, because extract picks its reader by name.
        if (c.archive.ends_with(".zip")) {
            test::writeZip(archive, c.entries);
        } else {
            test::writeTar(archive, c.entries);
        }
        const auto result = extract(archive);
        EXPECT_EQ(result.status, c.status) << c.archive;
        EXPECT_EQ(result.reason, c.status == Status::ok ? Reason::none : Reason::unsafe) << c.archive;
        EXPECT_EQ(test::treeOf(target()), c.tree) << c.archive;
        // Compares the whole outside folder after each archive, which shows both a new file there
        // and a change to secret made through a link.
        EXPECT_EQ(test::treeOf(outside()), (Tree{{"secret", "s"}})) << c.archive;
        EXPECT_EQ(test::treeOf(docs().parent_path()).count("x"), 0U) << c.archive;
    }
    // A file whose own path fits the system's limit but whose work name beside it does not:
    // that entry alone is skipped, the rest is written.
    const auto room = std::size_t{PATH_MAX} - 1 - target().string().size() - std::string_view("/").size() -
                      std::string_view("/x").size() - 5;
    std::string deep;
    // Fills the room with folder names of at most 200 characters, below the usual limit of 255 for
    // one name. With a PATH_MAX of 4096 and a target path of 40 characters, room is 4047 and the
    // full path of the file is 4090 characters. A round adds no more than what is left, so the
    // unsigned difference cannot wrap; one character may stay unused, since a separator needs a
    // name after it.
    while (room - deep.size() >= 2) {
        deep += (deep.empty() ? "" : "/") + std::string(std::min<std::size_t>(200, room - deep.size() - 1), 'd');
    }
    test::writeTar(docs() / "deep.tar", {{.name = deep + "/x", .data = "x"}, ok});
    const auto deepResult = extract(docs() / "deep.tar");
    // A path that is too long counts as a skipped entry and shares the reason of the climbing
    // ones.
    EXPECT_EQ(deepResult.status, Status::partial);
    EXPECT_EQ(deepResult.reason, Reason::unsafe);
    EXPECT_EQ(test::readFile(target() / "ok.txt"), "fine");
    EXPECT_FALSE(std::filesystem::exists(target() / deep / "x"));

    // No owner and no set-id bits: the setuid tool comes out as a plain executable.
    ASSERT_EQ(extract(docs() / "setuid.tar").status, Status::ok);
    struct stat info {};
    ASSERT_EQ(::stat((target() / "tool").c_str(), &info), 0);
    // The mask 07777 includes the set-id and sticky bits, so the stored mode 06755 has to come out
    // as exactly 0755.
    EXPECT_EQ(info.st_mode & 07777, 0755U);
}

TEST_F(ArchiveExtractionTest, EncryptedDamagedAndJunkArchivesFailWithTheirReasonAndLeaveNothing) {
    test::writeFile(src() / "one.txt", test::noise(300000));
    test::writeFile(src() / "two.txt", "two");
    const auto s = src().string();
    const auto d = docs().string();
    test::writeFile(docs() / "junk.zip", "this is not an archive at all");
    struct Case {
        std::string archive;
        std::string command;
        Reason reason;
    };
    // In p.7z only the contents are encrypted, while -mhe=on in h.7z encrypts the header with the
    // file names too; both must report a password. A zip keeps its directory at the end, so
    // cutting the file to 2000 bytes loses it. junk.zip is already written above, so its command
    // does nothing, and junk.xz is a copy of the same text.
    const Case cases[] = {
        {.archive = "p.zip",
         .command = "cd " + s + " && zip -q -P secret " + d + "/p.zip one.txt two.txt",
         .reason = Reason::password},
        {.archive = "p.7z",
         .command = "cd " + s + " && 7zz a -bd -bso0 -psecret " + d + "/p.7z one.txt two.txt",
         .reason = Reason::password},
        {.archive = "h.7z",
         .command = "cd " + s + " && 7zz a -bd -bso0 -psecret -mhe=on " + d + "/h.7z one.txt two.txt",
         .reason = Reason::password},
        {.archive = "cut.zip",
         .command = "cd " + s + " && zip -q " + d + "/cut.zip one.txt && truncate -s 2000 " + d + "/cut.zip",
         .reason = Reason::damaged},
        {.archive = "cut.tar.xz",
         .command = "tar cJf " + d + "/cut.tar.xz -C " + s + " one.txt && truncate -s 100 " + d + "/cut.tar.xz",
         .reason = Reason::damaged},
        {.archive = "junk.zip", .command = "true", .reason = Reason::damaged},
        {.archive = "junk.xz", .command = "cp " + d + "/junk.zip " + d + "/junk.xz", .reason = Reason::damaged},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(test::shell(c.command), 0) << c.command;
        const auto result = extract(docs() / c.archive);
        EXPECT_EQ(result.status, Status::failed) << c.archive;
        EXPECT_EQ(result.reason, c.reason) << c.archive;
        // Failure has to remove the target folder itself, not just empty it, and the result must
        // say so. The work file check covers docs, where the target was.
        EXPECT_TRUE(result.targetRemoved) << c.archive;
        EXPECT_FALSE(std::filesystem::exists(target())) << c.archive;
        EXPECT_TRUE(test::leftoverWorkFiles(docs()).empty()) << c.archive;
    }
}

TEST_F(ArchiveExtractionTest, SpaceIsCheckedByDeclaredSizesAndByTheBytesWritten) {
    // A single entry of 1 GiB of zeros, far beyond the 16 MiB budget used below.
    test::writeZeroZip(docs() / "bomb.zip", "zeros", std::uint64_t{1} << 30);
    test::writeZip(docs() / "two.zip", {{.name = "a", .data = std::string(10 * MiB, 'a')},
                                        {.name = "b", .data = std::string(10 * MiB, 'b')}});
    ASSERT_EQ(test::shell("head -c 256M /dev/zero | xz -1 > " + (docs() / "zeros.xz").string()), 0);
    test::writeTar(docs() / "late.tar",
                   {{.name = "small.txt", .data = "small"}, {.name = "big", .data = std::string(64 * MiB, 'b')}});
    struct Case {
        std::string archive;
        Status status;
        Tree tree{};
    };
    // In two.zip each entry of 10 MiB would fit alone, but the sum of 20 MiB does not, and the
    // whole archive fails instead of keeping the first file. In late.tar the small file is
    // finished before the 64 MiB one runs out of room, so the result is partial and the small file
    // stays.
    const Case cases[] = {
        {.archive = "bomb.zip", .status = Status::failed},
        {.archive = "two.zip", .status = Status::failed},
        {.archive = "zeros.xz", .status = Status::failed},
        {.archive = "late.tar", .status = Status::partial, .tree = {{"small.txt", "small"}}},
    };
    for (const auto& c : cases) {
        const auto result = extract(docs() / c.archive, budgetOf(16 * MiB));
        EXPECT_EQ(result.status, c.status) << c.archive;
        EXPECT_EQ(result.reason, Reason::space) << c.archive;
        // The target is removed exactly when the status is failed, so the tree is compared only
        // for the partial case. No unfinished file may remain in either case.
        EXPECT_EQ(result.targetRemoved, c.status == Status::failed) << c.archive;
        if (c.status != Status::failed) {
            EXPECT_EQ(test::treeOf(target()), c.tree) << c.archive;
        }
        EXPECT_TRUE(test::leftoverWorkFiles(docs()).empty()) << c.archive;
    }
}

TEST_F(ArchiveExtractionTest, NamesThatAreNotUtf8ComeOutReadable) {
    // An old zip without the UTF-8 flag stores CP437 ("\x82" is "é"); a tar name with a
    // stray byte keeps its other characters.
    test::writeZip(docs() / "cp437.zip", {});
    {
        test::writeZip(docs() / "cp437.zip", {{.name = "caf\x82.txt", .data = "c"}});
        // minizip writes the UTF-8 flag; clear it in both headers as an old writer would.
        auto bytes = test::readFile(docs() / "cp437.zip");
        // Looks at every "PK" in the file and moves on by one byte after each hit. The full
        // four-byte signature decides what it is, so the end record matches neither branch and is
        // left alone.
        for (std::size_t at = 0; (at = bytes.find("PK", at)) != std::string::npos; ++at) {
            if (bytes.compare(at, 4, "PK\x03\x04") == 0) {
                // The UTF-8 flag is bit 11 of a little-endian 16-bit field, which makes it 0x08 in
                // the second byte. The field starts at offset 6 in a local header, so that byte is
                // at offset 7.
                bytes[at + 7] = static_cast<char>(bytes[at + 7] & ~0x08);
            } else if (bytes.compare(at, 4, "PK\x01\x02") == 0) {
                // In a central directory header the same field starts two bytes later, at offset
                // 8. Both copies are cleared so that the headers agree.
                bytes[at + 9] = static_cast<char>(bytes[at + 9] & ~0x08);
            }
        }
        test::writeFile(docs() / "cp437.zip", bytes);
    }
    EXPECT_EQ(extract(docs() / "cp437.zip").status, Status::ok);
    // The single byte 0x82 must come out as the two UTF-8 bytes c3 a9.
    EXPECT_EQ(test::treeOf(target()), (Tree{{"caf\xc3\xa9.txt", "c"}}));

    test::writeTar(docs() / "raw.tar", {{.name = "x\xff.txt", .data = "r"}});
    EXPECT_EQ(extract(docs() / "raw.tar").status, Status::ok);
    // Only the number of entries is checked, so the test does not fix how the stray byte is
    // written; the ok status shows that the file was not skipped.
    EXPECT_EQ(test::treeOf(target()).size(), 1U);
}

} // namespace
} // namespace vorn

namespace vorn {
namespace {

// Suffixes are matched with their case, so x.RAR has no reader, while a bare .zip counts as a zip.
TEST(ArchiveKind, TheReaderFollowsTheNameAndARawXzIsNotATar) {
    struct Case {
        std::string name;
        std::optional<ArchiveKind> kind;
        // Compared only in rows of the lzma kind; elsewhere the default has no meaning.
        LzmaFileType type = LzmaFileType::sevenZip;
    };
    const Case cases[] = {
        {.name = "a.zip", .kind = ArchiveKind::zip},
        {.name = ".zip", .kind = ArchiveKind::zip},
        {.name = "a.rar", .kind = ArchiveKind::rar},
        {.name = "x.RAR", .kind = std::nullopt},
        {.name = "x.7z", .kind = ArchiveKind::lzma, .type = LzmaFileType::sevenZip},
        {.name = "x.7zip", .kind = ArchiveKind::lzma, .type = LzmaFileType::sevenZip},
        {.name = "x.tar", .kind = ArchiveKind::lzma, .type = LzmaFileType::tar},
        {.name = "x.tar.xz", .kind = ArchiveKind::lzma, .type = LzmaFileType::tar},
        {.name = "guitar.xz", .kind = ArchiveKind::lzma, .type = LzmaFileType::xz},
        {.name = "notes.txt", .kind = std::nullopt},
    };
    for (const auto& c : cases) {
        // The test creates no file at this path, so the name alone has to decide.
        const auto path = std::filesystem::path("/docs") / c.name;
        EXPECT_EQ(archiveKind(path), c.kind) << c.name;
        if (c.kind == ArchiveKind::lzma) {
            EXPECT_EQ(lzmaFileType(path), c.type) << c.name;
        }
    }
}

} // namespace
} // namespace vorn
