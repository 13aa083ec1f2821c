/*
 * Packs a sample tree with ZipWriter and checks the result from outside: with unzip and 7zz, with
 * ArchiveExtraction, and by listing the folder afterwards. The fixture puts the tree at
 * docs/photos before each test and names() lists docs, so a failed write must leave just "photos"
 * there. Read failures are injected through ZipFileReads, the open and read functions handed to
 * the writer. Missing permissions are tried in a forked child that has given up root's power to
 * ignore them.
 */
#include "core/files/ZipWriter.h"

#include "core/files/ArchiveExtraction.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace vorn {
namespace {

// The system's reads, except that `broken` fails as a failing disk would, for root too:
// its opening is refused when `failAfter` is none, else its reads fail once `failAfter`
// bytes were given.
ZipFileReads failingReads(std::filesystem::path broken, std::optional<std::size_t> failAfter) {
    // Held by shared pointer because both lambdas capture by copy: the descriptor noted by `open`
    // must be seen by `read`, also after the ZipFileReads itself is copied. The count runs on for
    // the life of that state and is not reset by a new opening.
    struct State {
        int fd = -1;
        std::size_t given = 0;
    };
    auto state = std::make_shared<State>();
    return ZipFileReads{
        .open =
            [=](const std::filesystem::path& file) {
                if (file == broken && !failAfter) {
                    errno = EACCES;
                    return -1;
                }
                const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
                if (file == broken) {
                    state->fd = fd;
                }
                return fd;
            },
        .read = [=](int fd, char* buffer, std::size_t size) -> ssize_t {
            // When the opening was refused, state->fd is still -1, so reads of real descriptors
            // end here and the empty `failAfter` is never dereferenced.
            if (fd != state->fd) {
                return ::read(fd, buffer, size);
            }
            if (state->given >= *failAfter) {
                errno = EIO;
                return -1;
            }
            // Cut to what is still allowed: with 4096, a larger first request gets at most 4096
            // bytes, and once that many were given the next read fails. With 0 the very first read
            // fails.
            const auto count = ::read(fd, buffer, std::min(size, *failAfter - state->given));
            state->given += static_cast<std::size_t>(std::max<ssize_t>(count, 0));
            return count;
        },
    };
}

// Runs `work` in a child process that obeys file permissions even when run by root (its
// capabilities to override them dropped); returns the child's exit status.
int runObeyingPermissions(const std::function<int()>& work) {
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs neither the fixture's destructors nor exit
    // handlers, and the temporary folder stays for the parent. Just the exit status comes back; 90
    // and 91 mean that the capabilities could not be read or set.
    if (child == 0) {
        __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
        // Version 3 passes the capability sets as two 32-bit halves; both bits cleared below lie
        // in the first.
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0) {
            ::_exit(90);
        }
        // Clearing the effective set is enough, since that is the one the kernel checks on file
        // access. For an ordinary user the bits are normally clear already.
        data[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        if (::syscall(SYS_capset, &header, data) != 0) {
            ::_exit(91);
        }
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ZipWriterTest : public testing::Test {
protected:
    void SetUp() override { test::makeSampleTree(docs() / "photos"); }

    std::filesystem::path docs() const { return m_dir.path() / "docs"; }
    // The iterator returns hidden files too, so a forgotten work file would show up here. Sorted
    // because directory order is not defined.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& item : std::filesystem::directory_iterator(docs())) {
            found.push_back(item.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    test::TemporaryDirectory m_dir;
};

TEST_F(ZipWriterTest, TypedNamesFollowThePromptRules) {
    struct Case {
        std::string typed;
        std::optional<std::string> name;
    };
    // Outer spaces are trimmed and ".zip" is added unless already there. The limit applies to the
    // finished name: 251 + 4 = 255 bytes pass, 252 + 4 = 256 do not.
    const Case cases[] = {
        {.typed = "photos", .name = "photos.zip"},
        {.typed = "photos.zip", .name = "photos.zip"},
        {.typed = "  holiday 2024 ", .name = "holiday 2024.zip"},
        {.typed = "x.tar", .name = "x.tar.zip"},
        {.typed = "", .name = std::nullopt},
        {.typed = "   ", .name = std::nullopt},
        {.typed = ".", .name = std::nullopt},
        {.typed = "..", .name = std::nullopt},
        {.typed = "../x", .name = std::nullopt},
        {.typed = "a\nb", .name = std::nullopt},
        {.typed = std::string(252, 'n'), .name = std::nullopt},
        {.typed = std::string(251, 'n'), .name = std::string(251, 'n') + ".zip"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zipArchiveName(c.typed), c.name) << c.typed;
    }
}

TEST_F(ZipWriterTest, PacksFoldersRecursivelyForOtherProgramsAndRoundTrips) {
    std::filesystem::create_symlink("/etc/passwd", docs() / "photos" / "link");
    // Work files of an upload and of a copy being written are not the user's files yet.
    const auto upload = docs() / "photos" / ".vorn-upload-0123456789abcdef.part";
    const auto copy = docs() / "photos" / "bin" / ".run.sh.partial-12-3";
    test::writeFile(upload, "half an upload");
    test::writeFile(copy, "half a copy");
    const auto zip = ZipWriter().write(docs(), "photos.zip", {docs() / "photos"});
    ASSERT_TRUE(zip) << zip.error().message;
    EXPECT_EQ(*zip, docs() / "photos.zip");
    EXPECT_EQ(test::shell("unzip -tq " + zip->string() + " > /dev/null"), 0);
    EXPECT_EQ(test::shell("7zz t -bso0 -bd " + zip->string()), 0);

    // Another program sees the same tree, names, empty folders and modes; the link is not packed.
    const auto unzipped = m_dir.path() / "unzipped";
    ASSERT_EQ(test::shell("unzip -q " + zip->string() + " -d " + unzipped.string()), 0);
    // Taken out of the source after packing, so that it holds exactly what the archive should. For
    // the link, remove() deletes the link itself and not its target.
    for (const auto& notPacked : {docs() / "photos" / "link", upload, copy}) {
        std::filesystem::remove(notPacked);
    }
    EXPECT_EQ(test::treeOf(unzipped / "photos"), test::treeOf(docs() / "photos"));
    EXPECT_EQ(std::filesystem::status(unzipped / "photos" / "bin" / "run.sh").permissions(),
              std::filesystem::perms(0755));

    const auto target = m_dir.path() / "ours";
    std::filesystem::create_directory(target);
    EXPECT_EQ(ArchiveExtraction::extract(*zip, ArchiveKind::zip, target).status, ArchiveExtractionResult::Status::ok);
    // Compares whole target folders, so the top folder "photos" must come out the same from both
    // programs.
    EXPECT_EQ(test::treeOf(target), test::treeOf(unzipped));
}

TEST_F(ZipWriterTest, ATakenNameGetsTheNextNumberAndNothingIsReplaced) {
    test::writeFile(docs() / "photos.zip", "older");
    const auto first = ZipWriter().write(docs(), "photos.zip", {docs() / "photos" / "readme.txt"});
    const auto second = ZipWriter().write(docs(), "photos.zip", {docs() / "photos" / "readme.txt"});
    ASSERT_TRUE(first && second);
    // The number goes before the extension, and the second write has to step over both the older
    // file and the first archive.
    EXPECT_EQ(first->filename(), "photos(1).zip");
    EXPECT_EQ(second->filename(), "photos(2).zip");
    EXPECT_EQ(test::readFile(docs() / "photos.zip"), "older");
}

TEST_F(ZipWriterTest, AFullDiskLeavesNoArchive) {
    test::writeFile(docs() / "photos" / "big.bin", test::noise(4 << 20));
    // Set after the 4 MiB source is written, which would otherwise fall under the limit itself.
    // The noise is four times the 1 MiB allowed, so the archive hits the limit while being
    // written.
    const test::FileSizeLimit limit(1 << 20);
    ASSERT_TRUE(limit.active());
    const auto zip = ZipWriter().write(docs(), "photos.zip", {docs() / "photos"});
    ASSERT_FALSE(zip);
    EXPECT_EQ(zip.error().code, ZipWriterError::Code::writeFailed);
    EXPECT_EQ(names(), (std::vector<std::string>{"photos"}));
}

TEST_F(ZipWriterTest, AFileThatCannotBeReadToItsEndLeavesNoArchive) {
    const auto readme = docs() / "photos" / "readme.txt";
    const auto large = docs() / "photos" / "caf\xc3\xa9" / "\xe6\x97\xa5\xe6\x9c\xac.txt";
    struct Case {
        const char* what;
        ZipFileReads reads;
        std::vector<std::filesystem::path> items;
        std::filesystem::path broken;
    };
    // The failure comes at the opening, at the first byte and after 4096 bytes, so an archive
    // already begun has to be given up as well.
    const Case cases[] = {
        {.what = "refused opening",
         .reads = failingReads(readme, std::nullopt),
         .items = {docs() / "photos"},
         .broken = readme},
        {.what = "first read fails", .reads = failingReads(readme, 0), .items = {docs() / "photos"}, .broken = readme},
        {.what = "read fails part-way",
         .reads = failingReads(large, 4096),
         .items = {docs() / "photos"},
         .broken = large},
        // A real file whose reads fail for root as well: its first page is never mapped.
        {.what = "unreadable system file",
         .reads = ZipFileReads::system(),
         .items = {docs() / "photos", "/proc/self/mem"},
         .broken = "/proc/self/mem"},
    };
    for (const auto& c : cases) {
        const auto zip = ZipWriter(c.reads).write(docs(), "photos.zip", c.items);
        ASSERT_FALSE(zip) << c.what;
        EXPECT_EQ(zip.error().code, ZipWriterError::Code::readFailed) << c.what;
        // The message must name the file at fault, as several were being packed.
        EXPECT_NE(zip.error().message.find(c.broken.string()), std::string::npos) << zip.error().message;
        EXPECT_EQ(names(), (std::vector<std::string>{"photos"})) << c.what;
    }
}

TEST_F(ZipWriterTest, AFileOrFolderTheUserMayNotReadLeavesNoArchive) {
    const auto photos = docs() / "photos";
    // Once a file and once a folder, as listing a folder can be refused just like reading a file.
    for (const auto& locked : {photos / "readme.txt", photos / "bin"}) {
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        const int status = runObeyingPermissions([&] {
            const auto zip = ZipWriter().write(docs(), "photos.zip", {photos});
            // 0 is the expected read failure, 1 means an archive was made, 2 another error.
            return zip ? 1 : zip.error().code == ZipWriterError::Code::readFailed ? 0 : 2;
        });
        // EXPECT and not ASSERT, so that the mode is restored below even after a failure; the next
        // round and the removal of the temporary folder need it.
        EXPECT_EQ(status, 0) << locked;
        EXPECT_EQ(names(), (std::vector<std::string>{"photos"})) << locked;
        ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
    }
}

} // namespace
} // namespace vorn
