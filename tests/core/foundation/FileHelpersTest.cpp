/*
 * Exercises the file helpers on real files in a temporary folder: reading attributes, finding a
 * name that is still free, and appending one file to another. A successful append deletes its
 * source, adds to a running byte count and reports progress, so several pieces can be merged with
 * one continuous progress run. A failed append must leave the source and the count as they were,
 * and cut a partly written destination back. The failures are provoked through the system itself,
 * with a device that is always full and a limit on file size.
 */
#include "core/foundation/FileHelpers.h"

#include "core/foundation/Debug.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace vorn {
namespace {

namespace fs = std::filesystem;

class FileHelpersTest : public testing::Test {
protected:
    test::TemporaryDirectory folder;
    fs::path at(const std::string& name) const { return folder.path() / name; }
};

// Byte i is seed + i % 251. As 251 does not divide the block size, blocks differ: byte 1'000'000
// is seed + 16, where byte 0 is seed. A block that is repeated, skipped or swapped therefore shows
// up in the comparison.
std::string pattern(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(seed + static_cast<char>(i % 251));
    }
    return bytes;
}

TEST_F(FileHelpersTest, AttributesOfFilesFoldersLinksAndMissingItems) {
    test::writeFile(at("five.txt"), "12345");
    fs::create_directory(at("Music"));
    fs::create_symlink(at("five.txt"), at("link.txt"));
    fs::create_symlink(at("gone.txt"), at("dangling.txt"));
    // The first entry is the access time, the second the modification time. Its nanoseconds show
    // that the date is not cut to whole seconds.
    const timespec times[2] = {{1'600'000'000, 0}, {1'600'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("five.txt").c_str(), times, 0), 0);

    const auto file = fileAttributes(at("five.txt"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, FileKind::regular);
    EXPECT_FALSE(file->isSymbolicLink);
    EXPECT_EQ(file->size, 5u);
    EXPECT_EQ(file->modificationDate, std::chrono::system_clock::time_point(std::chrono::seconds(1'600'000'000) +
                                                                            std::chrono::nanoseconds(123'456'789)));
    EXPECT_EQ(fileSize(at("five.txt")), 5u);
    EXPECT_EQ(fileSizeInBytes(at("five.txt")), 5);
    EXPECT_FALSE(isDirectory(at("five.txt")));

    EXPECT_TRUE(isDirectory(at("Music")));
    EXPECT_TRUE(isDirectory(folder.path() / "Music/"));

    const auto link = fileAttributes(at("link.txt"));
    ASSERT_TRUE(link);
    // The attributes describe the target, so kind and size are those of five.txt; this flag alone
    // tells that a link was followed.
    EXPECT_TRUE(link->isSymbolicLink);
    EXPECT_EQ(link->kind, FileKind::regular);
    EXPECT_EQ(link->size, 5u);

    const auto dangling = fileAttributes(at("dangling.txt"));
    ASSERT_TRUE(dangling);
    // With no target to describe, the link itself is reported instead of nothing.
    EXPECT_EQ(dangling->kind, FileKind::symbolicLink);

    EXPECT_FALSE(fileAttributes(at("missing")));
    // A missing file has size 0, just like an empty one, so the size cannot tell whether a file
    // exists.
    EXPECT_EQ(fileSize(at("missing")), 0u);
    EXPECT_EQ(fileSizeInBytes(at("missing")), 0);
    EXPECT_FALSE(isDirectory(at("missing")));
    // A path that goes through a regular file counts as missing.
    EXPECT_FALSE(fileAttributes(at("five.txt/inside")));
}

TEST_F(FileHelpersTest, UniqueNamesCountUpBeforeTheExtensionOrAfterAFolderName) {
    for (const auto* name : {"song.mp3", "song(1).mp3", "README", ".bashrc", "archive.tar.gz", "video.mp4"}) {
        test::writeFile(at(name), "x");
    }
    fs::create_directory(at("video(1).mp4")); // a folder takes a file's name too
    // A dangling link still takes its name, although a check that follows links would call the
    // name free.
    fs::create_symlink(at("nowhere"), at("link.txt"));
    fs::create_directory(at("Music"));
    test::writeFile(at("Live"), "a file takes a folder's name");
    test::writeFile(at("Live(1)"), "x");

    // The number goes before the last extension alone, hence archive.tar(1).gz, and a leading dot
    // starts no extension, hence .bashrc(1). Numbers already taken are passed over: video.mp4 is a
    // file and video(1).mp4 a folder, so video(2).mp4 is the first free name.
    const std::pair<std::string_view, std::string_view> files[] = {
        {"new.mp3", "new.mp3"},
        {"song.mp3", "song(2).mp3"},
        {"README", "README(1)"},
        {".bashrc", ".bashrc(1)"},
        {"archive.tar.gz", "archive.tar(1).gz"},
        {"video.mp4", "video(2).mp4"},
        {"link.txt", "link(1).txt"},
    };
    for (const auto& [name, unique] : files) {
        EXPECT_EQ(uniqueFileURL(at(std::string(name))), at(std::string(unique))) << name;
    }
    // A dot means nothing in a folder name, so the number goes at the very end: song.mp3(1). A
    // trailing slash is dropped before the number is added.
    const std::pair<std::string_view, std::string_view> folders[] = {
        {"Pictures", "Pictures"}, {"Music", "Music(1)"},       {"Music/", "Music(1)"},
        {"Live", "Live(2)"},      {"song.mp3", "song.mp3(1)"},
    };
    for (const auto& [name, unique] : folders) {
        EXPECT_EQ(uniqueFolderURL(at(std::string(name))), at(std::string(unique))) << name;
    }
}

class AppendTest : public FileHelpersTest {
protected:
    std::vector<float> progress;
    std::function<void(float)> record = [this](float value) { progress.push_back(value); };

    // Passes the shared recorder along and puts the arguments in a handier order. The count is
    // read and updated by the call, so passing the same variable again continues the progress of
    // the previous piece.
    tl::expected<void, FileError> append(const fs::path& source, const fs::path& destination, std::int64_t& count,
                                         std::int64_t total, std::size_t blockSize = 1'000'000) {
        return appendFileContents(source, blockSize, destination, count, record, total);
    }
};

TEST_F(AppendTest, MergesPiecesBlockByBlockWithOneProgressRunAndDeletesThem) {
    const std::string first = pattern(2'500'000, 'a');
    const std::string second = pattern(1'000'000, 'k');
    test::writeFile(at("piece0"), first);
    test::writeFile(at("piece1"), second);
    const std::int64_t total = 3'500'000;
    std::int64_t count = 0;

    DebugCapture log;
    ASSERT_TRUE(append(at("piece0"), at("merged"), count, total));
    ASSERT_TRUE(append(at("piece1"), at("merged"), count, total));

    EXPECT_EQ(test::readFile(at("merged")), first + second);
    EXPECT_EQ(count, total);
    EXPECT_FALSE(fs::exists(at("piece0")));
    EXPECT_FALSE(fs::exists(at("piece1")));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Merged " + at("piece0").string(), "Merged " + at("piece1").string()}));
    // The first piece is written in blocks of 1'000'000, 1'000'000 and 500'000 bytes, the second
    // in one of 1'000'000. Since the count carries over, the ratios rise to 1 without starting
    // again at the second piece.
    const std::vector<float> perBlock = {1.0f / 3.5f, 2.0f / 3.5f, 2.5f / 3.5f, 1.0f};
    // The loop below indexes progress by the expected length, so a shorter run has to stop here.
    ASSERT_EQ(progress.size(), perBlock.size());
    for (std::size_t i = 0; i < perBlock.size(); ++i) {
        EXPECT_FLOAT_EQ(progress[i], perBlock[i]) << i;
    }
}

TEST_F(AppendTest, MissingSourceFailsAndTouchesNothing) {
    test::writeFile(at("merged"), "kept");
    std::int64_t count = 7;
    DebugCapture log;
    const auto result = append(at("missing"), at("merged"), count, 10);
    // A missing source must not leave an empty destination behind.
    const auto unborn = append(at("missing"), at("never-created"), count, 10);
    EXPECT_EQ(log.count("Merged"), 0u);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "file does not exist");
    // There is no errno value here; -1 goes with the domain text.
    EXPECT_EQ(result.error().code, -1);
    EXPECT_FALSE(unborn);
    EXPECT_FALSE(fs::exists(at("never-created")));
    EXPECT_EQ(test::readFile(at("merged")), "kept");
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(progress.empty());
}

TEST_F(AppendTest, EmptySourceAppendsNothingButIsDeletedAndReported) {
    test::writeFile(at("merged"), "abc");
    test::writeFile(at("empty"), "");
    std::int64_t count = 0;
    DebugCapture log;
    ASSERT_TRUE(append(at("empty"), at("merged"), count, 0));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Merged " + at("empty").string()});
    EXPECT_EQ(test::readFile(at("merged")), "abc");
    EXPECT_FALSE(fs::exists(at("empty")));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(progress, std::vector<float>{0.0f}); // a total of 0 before any byte was counted
}

TEST_F(AppendTest, ProgressIsHeldBetweenZeroAndOne) {
    struct Case {
        std::int64_t before;
        std::int64_t total;
        float reported;
    };
    // Each row appends ten bytes, so the ratio is (before + 10) / total, held to the range: {95,
    // 100} gives 1.05 and reports 1, and {-100, 100} gives -0.9 and reports 0.
    const Case cases[] = {
        {0, 0, 1.0f},      // a total of 0 once bytes were counted
        {0, 5, 1.0f},      // more bytes than the total
        {0, -10, 0.0f},    // a negative ratio
        {-100, 100, 0.0f}, // a count that is still negative
        {95, 100, 1.0f},
    };
    for (const auto& item : cases) {
        progress.clear();
        // Written again for each row because the successful append deletes it. The merged file
        // keeps growing, which does not affect the count or the progress.
        test::writeFile(at("piece"), "0123456789");
        std::int64_t count = item.before;
        ASSERT_TRUE(append(at("piece"), at("merged"), count, item.total));
        EXPECT_EQ(count, item.before + 10);
        ASSERT_EQ(progress.size(), 1u);
        // An exact comparison works because the limited values are exactly 0 or 1.
        EXPECT_EQ(progress.front(), item.reported) << item.before << " of " << item.total;
    }
}

TEST_F(AppendTest, FullDiskFailsAndKeepsTheSource) {
    const std::string bytes = pattern(3'000'000, 'q');
    test::writeFile(at("piece"), bytes);
    std::int64_t count = 100;
    DebugCapture log;
    // On Linux, writing to /dev/full fails with ENOSPC, so no real disk has to be filled.
    const auto result = append(at("piece"), "/dev/full", count, 4'000'000);
    EXPECT_EQ(log.count("Merged"), 0u);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "file write failed");
    EXPECT_EQ(result.error().code, ENOSPC);
    EXPECT_EQ(test::readFile(at("piece")), bytes);
    EXPECT_EQ(count, 100);
}

// A file-size limit makes the kernel refuse the second block, as a full disk would.
TEST_F(AppendTest, ShortWriteCutsTheDestinationBackAndKeepsTheSource) {
    const std::string head = "earlier piece";
    const std::string bytes = pattern(3'000'000, 'z');
    test::writeFile(at("merged"), head);
    test::writeFile(at("piece"), bytes);

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write fails with EFBIG, which
    // the helper can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // The 13 bytes of head and the first block fit, reaching 1'000'013. The second block has room
    // for just 499'987 bytes, so the destination has already grown when the failure comes.
    // Lowering the soft limit alone lets the test raise it again without privileges.
    limited.rlim_cur = 1'500'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::int64_t count = 0;
    DebugCapture log;
    const auto result = append(at("piece"), at("merged"), count, 3'000'000);
    // Limit and handler apply to the whole process, so they are put back before the first ASSERT,
    // which could leave the test early.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "file write failed");
    EXPECT_EQ(result.error().code, EFBIG);
    EXPECT_EQ(log.count("Merged"), 0u);
    // The first block, although written in full, is gone again. A retry would otherwise append the
    // same bytes twice.
    EXPECT_EQ(test::readFile(at("merged")), head);
    EXPECT_EQ(test::readFile(at("piece")), bytes);
    EXPECT_EQ(count, 0);
}

// A pipe takes no copy_file_range, so the bytes go through the buffer.
TEST_F(AppendTest, DestinationTheKernelCannotCopyIntoGetsTheBytesThroughTheBuffer) {
    const std::string bytes = pattern(2'345'678, 'p');
    test::writeFile(at("piece"), bytes);
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    std::string received;
    // Opening a pipe for writing normally waits for a reader, and a pipe holds far less than this
    // file, so someone has to read while the append runs. The loop ends when read returns 0, after
    // the writing end is closed.
    std::thread reader([&] {
        const int fd = ::open(at("pipe").c_str(), O_RDONLY);
        char chunk[65536];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
            received.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(fd);
    });
    std::int64_t count = 0;
    const auto result = append(at("piece"), at("pipe"), count, 2'345'678, 1'000'000);
    // Joined before the first ASSERT: leaving the test with a joinable thread would terminate the
    // process, and received may be read only once the thread is done.
    reader.join();
    ASSERT_TRUE(result) << result.error().description;
    EXPECT_EQ(received, bytes);
    // Blocks of 1'000'000, 1'000'000 and 345'678 bytes.
    EXPECT_EQ(progress.size(), 3u);
    EXPECT_FALSE(fs::exists(at("piece")));
}

// Without a refusal, the copy could keep reading what it had just written, and the deletion after
// a success would remove the only copy.
TEST_F(AppendTest, AppendingAFileToItselfFailsAndKeepsIt) {
    test::writeFile(at("piece"), "data");
    std::int64_t count = 0;
    const auto result = append(at("piece"), at("piece"), count, 4);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, "file write failed");
    EXPECT_EQ(test::readFile(at("piece")), "data");
}

} // namespace
} // namespace vorn
