/*
 * Runs create, duplicate, move, rename and delete against real folders and checks both the
 * returned result and what is left on disk. Each test starts with an empty temporary folder and
 * its own event recorder, and most end by comparing the full list of names, which also exposes
 * stray partial copies. Taken names get a counter and are never overwritten, links are handled as
 * links, and a failure must leave the source as it was. Full disks are imitated with a
 * process-wide file size limit, and moves between file systems with a shared memory folder.
 */
#include "core/files/FileOperations.h"

#include "core/foundation/Localized.h"
#include "core/services/Analytics.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Keeps the event names in order of arrival and drops their properties, so a test can check both
// that an event was sent and that none was.
class CountingAnalytics : public Analytics {
public:
    void track(std::string_view event, const nlohmann::json&) override { events.emplace_back(event); }
    void registerSuperProperties(const nlohmann::json&) override {}
    std::vector<std::string> events;
};

// Writes past `bytes` fail as on a full disk, while it lives. Only the soft limit is
// lowered, so later tests in the process can write again.
class FileSizeLimit {
public:
    // The signal must be ignored before the limit drops: by default SIGXFSZ ends the process,
    // whereas with it ignored the write returns an error that the code under test can handle.
    explicit FileSizeLimit(rlim_t bytes) : m_handler(::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit lowered{bytes, m_previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // Undone in reverse order, so at no point is the low limit in force with the default signal
    // action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        ::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the handler a second time, possibly in the middle of
    // another limit's life.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    sighandler_t m_handler;
};

// m_operations is built from m_analytics, and members are initialised in the order they are
// declared, so it has to stay below it.
class FileOperationsTest : public testing::Test {
protected:
    fs::path path(const std::string& name) const { return m_folder.path() / name; }
    Names names(const fs::path& folder) const {
        Names found;
        for (const auto& item : fs::directory_iterator(folder)) {
            found.push_back(item.path().filename().string());
        }
        // A directory iterator promises no order, so the names are sorted to be comparable.
        std::sort(found.begin(), found.end());
        return found;
    }
    Names names() const { return names(m_folder.path()); }

    test::TemporaryDirectory m_folder;
    CountingAnalytics m_analytics;
    FileOperations m_operations{m_analytics};
};

TEST_F(FileOperationsTest, TakenNamesGetTheFirstFreeCounter) {
    fs::create_directory(path("New"));
    EXPECT_EQ(m_operations.createFolder(m_folder.path(), "New").value(), path("New(1)"));
    // The spaces are trimmed first. "New" and "New(1)" are then both taken, which leaves "New(2)".
    EXPECT_EQ(m_operations.createFolder(m_folder.path(), "  New ").value(), path("New(2)"));
    EXPECT_EQ(m_analytics.events, (Names{"Folder Created", "Folder Created"}));

    test::writeFile(path("song.mp3"), "la");
    // The counter goes before the extension, or at the end for a folder such as "Pics(1)".
    EXPECT_EQ(m_operations.duplicate(path("song.mp3")).value(), path("song(1).mp3"));
    EXPECT_EQ(m_operations.duplicate(path("song.mp3")).value(), path("song(2).mp3"));
    EXPECT_EQ(test::readFile(path("song(2).mp3")), "la");
    fs::create_directory(path("Pics"));
    test::writeFile(path("Pics/one.jpg"), "jpg");
    EXPECT_EQ(m_operations.duplicate(path("Pics")).value(), path("Pics(1)"));
    EXPECT_EQ(test::readFile(path("Pics(1)/one.jpg")), "jpg");

    test::writeFile(path("a.txt"), "moved");
    test::writeFile(path("New/a.txt"), "already there");
    // The mover takes the counter, and the file already there keeps its name and contents.
    EXPECT_EQ(m_operations.move(path("a.txt"), path("New")).value(), path("New/a(1).txt"));
    EXPECT_EQ(test::readFile(path("New/a.txt")), "already there");
    // Into its own folder: a counter too.
    EXPECT_EQ(m_operations.move(path("New/a.txt"), path("New")).value(), path("New/a(2).txt"));

    // The earlier a.txt has moved away, so the name is free to be written again.
    test::writeFile(path("a.txt"), "renamed");
    test::writeFile(path("b.txt"), "b");
    EXPECT_EQ(m_operations.rename(path("a.txt"), "b.txt").value(), path("b(1).txt"));
    EXPECT_EQ(test::readFile(path("b.txt")), "b");
    // Once trimmed, this is the item's present name. That counts as success with no new path;
    // treating the name as taken would turn it into a needless counter.
    EXPECT_EQ(m_operations.rename(path("b.txt"), " b.txt ").value(), std::nullopt);
    // Byte order again: an opening bracket sorts before a dot, so "b(1).txt" precedes "b.txt".
    EXPECT_EQ(names(), (Names{"New", "New(1)", "New(2)", "Pics", "Pics(1)", "b(1).txt", "b.txt", "song(1).mp3",
                              "song(2).mp3", "song.mp3"}));
}

TEST_F(FileOperationsTest, RefusedNamesTouchNothing) {
    fs::create_directory(path("inner"));
    test::writeFile(path("inner/a.txt"), "a");
    // Checked after trimming, so " .. " is refused like "..". Separators could lead out of the
    // folder, and control characters are refused along with them. The length 8 is given because
    // the literal would otherwise stop at the zero byte and become the valid name "nul".
    const std::string refused[] = {
        "",
        "   ",
        ".",
        "..",
        " .. ",
        "../x",
        "a/b",
        std::string("nul\0name", 8),
        "line\nbreak",
        "tab\there",
        "del\x7f",
        std::string(256, 'n'),
    };
    for (const auto& name : refused) {
        // Both entry points are tried with each name, since create and rename must share the same
        // rule.
        EXPECT_EQ(m_operations.createFolder(path("inner"), name).error().code, FileOperationError::Code::invalidName)
            << name;
        EXPECT_EQ(m_operations.rename(path("inner/a.txt"), name).error().code, FileOperationError::Code::invalidName)
            << name;
    }
    EXPECT_EQ(names(), (Names{"inner"}));
    EXPECT_EQ(names(path("inner")), (Names{"a.txt"}));
    // A refused name sends no event either.
    EXPECT_TRUE(m_analytics.events.empty());
    // The limit is inclusive: 255 bytes pass, while 256 were refused above. Bytes beyond ASCII,
    // spaces and brackets pass as well.
    EXPECT_EQ(itemNameFromPrompt(std::string(255, 'n')).value().size(), 255u);
    EXPECT_EQ(itemNameFromPrompt("caf\xC3\xA9 (2)").value(), "caf\xC3\xA9 (2)");

    const auto alert = invalidNameAlert();
    EXPECT_EQ(alert.title, Localized::error());
    EXPECT_EQ(alert.message, "This name cannot be used.");
    ASSERT_EQ(alert.actions.size(), 1u);
}

TEST_F(FileOperationsTest, LinksAreActedOnAsLinks) {
    fs::create_directory(path("target"));
    test::writeFile(path("target/kept.txt"), "kept");
    fs::create_directory(path("into"));
    fs::create_directory_symlink(path("target"), path("link"));

    // The copy is a second link. Following the link instead would produce a real folder with its
    // own kept.txt.
    EXPECT_EQ(m_operations.duplicate(path("link")).value(), path("link(1)"));
    EXPECT_TRUE(fs::is_symlink(path("link(1)")));
    const auto renamed = m_operations.rename(path("link(1)"), "other").value();
    EXPECT_TRUE(fs::is_symlink(path("other")));
    EXPECT_EQ(renamed, path("other"));
    // Moving a link into the folder it points to moves the link, not the folder.
    EXPECT_EQ(m_operations.move(path("other"), path("target")).value(), path("target/other"));
    EXPECT_TRUE(fs::is_symlink(path("target/other")));

    // Deleting has to remove only the links. If it followed them, kept.txt would be gone from the
    // target.
    m_operations.deleteFiles({path("link"), path("target/other")});
    EXPECT_EQ(names(), (Names{"into", "target"}));
    EXPECT_EQ(names(path("target")), (Names{"kept.txt"}));
}

TEST_F(FileOperationsTest, AFolderNeverMovesIntoItself) {
    fs::create_directories(path("a/b"));
    test::writeFile(path("a/b/c.txt"), "c");
    fs::create_directory_symlink(path("a/b"), path("into b"));
    // The folder itself, a folder inside it, and a link that leads inside it. The last has an
    // unrelated path, so comparing path text without resolving links would let it through.
    for (const auto& destination : {path("a"), path("a/b"), path("into b")}) {
        EXPECT_EQ(m_operations.move(path("a"), destination).error().code, FileOperationError::Code::intoItself)
            << destination;
    }
    EXPECT_EQ(test::readFile(path("a/b/c.txt")), "c");
    // A sibling whose name begins the same is not inside it.
    fs::create_directory(path("ab"));
    // Testing for a plain text prefix would refuse this, since "ab" starts with "a"; whole path
    // components have to be compared.
    EXPECT_EQ(m_operations.move(path("a"), path("ab")).value(), path("ab/a"));
}

TEST_F(FileOperationsTest, PipesAndWorkFilesInsideAFolderAreLeftOutOfItsCopy) {
    fs::create_directories(path("Folder/inner"));
    test::writeFile(path("Folder/inner/.vorn-upload-0123456789abcdef.part"), "half an upload");
    test::writeFile(path("Folder/inner/song.mp3"), "song");
    // An unusual mode, so the later check can tell a copied mode from a default one.
    fs::permissions(path("Folder/inner"), fs::perms(0750));
    // Opening a pipe to read waits until someone writes, so copying it like a file could hang for
    // good.
    ASSERT_EQ(::mkfifo(path("Folder/pipe").c_str(), 0600), 0);
    // The target is relative, so the copied link leads to the song inside whichever folder holds
    // it.
    fs::create_symlink("inner/song.mp3", path("Folder/link"));

    EXPECT_EQ(m_operations.duplicate(path("Folder")).value(), path("Folder(1)"));
    EXPECT_EQ(names(path("Folder(1)")), (Names{"inner", "link"}));
    EXPECT_EQ(names(path("Folder(1)/inner")), (Names{"song.mp3"}));
    EXPECT_EQ(test::readFile(path("Folder(1)/inner/song.mp3")), "song");
    EXPECT_EQ(fs::status(path("Folder(1)/inner")).permissions(), fs::perms(0750));
    EXPECT_TRUE(fs::is_symlink(path("Folder(1)/link")));
    // A pipe on its own is no file to copy.
    EXPECT_EQ(m_operations.duplicate(path("Folder/pipe")).error().code, FileOperationError::Code::failed);
    EXPECT_EQ(names(path("Folder")), (Names{"inner", "link", "pipe"}));
}

TEST_F(FileOperationsTest, AFailedDuplicateLeavesNothing) {
    // 256 KiB is four times the limit set below, so the copy starts and then fails part of the way
    // through.
    test::writeFile(path("big.bin"), std::string(256 * 1024, 'x'));
    fs::create_directory(path("Folder"));
    // Small enough to copy under the limit, so a folder copy may already hold something when
    // big.bin fails, and that has to be cleared as well.
    test::writeFile(path("Folder/small.txt"), "small");
    test::writeFile(path("Folder/big.bin"), std::string(256 * 1024, 'y'));
    {
        FileSizeLimit limit(64 * 1024);
        EXPECT_EQ(m_operations.duplicate(path("big.bin")).error().code, FileOperationError::Code::failed);
        EXPECT_EQ(m_operations.duplicate(path("Folder")).error().code, FileOperationError::Code::failed);
    }
    // No "big(1).bin" or "Folder(1)" may remain, nor any half-written work file.
    EXPECT_EQ(names(), (Names{"Folder", "big.bin"}));
    EXPECT_EQ(names(path("Folder")), (Names{"big.bin", "small.txt"}));
    // A vanished item only fails.
    EXPECT_EQ(m_operations.duplicate(path("gone.txt")).error().code, FileOperationError::Code::failed);
    EXPECT_EQ(m_operations.rename(path("gone.txt"), "x").error().code, FileOperationError::Code::failed);
    EXPECT_FALSE(fs::exists(path("x")));
}

TEST_F(FileOperationsTest, AcrossFileSystemsTheSourceGoesOnlyOnceCopied) {
    // Usually a memory file system, separate from the one with the temporary folder. A rename
    // cannot cross that border, so the move has to copy and then delete.
    const fs::path shm = "/dev/shm";
    std::error_code error;
    if (!fs::is_directory(shm, error)) {
        GTEST_SKIP() << "no second file system";
    }
    test::TemporaryDirectory elsewhere;
    // Borrows the unique name of a temporary folder, so runs side by side do not collide.
    const auto other = shm / ("vorn-move-" + elsewhere.path().filename().string());
    fs::create_directory(other);
    // Removes the folder however the test is left. The error code overload keeps the destructor
    // from throwing.
    struct Cleanup {
        fs::path path;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{other};
    fs::create_directory(path("Album"));
    test::writeFile(path("Album/track.mp3"), "track");
    // Takes the wanted name, so the counter rule is tested on the copying path too.
    test::writeFile(other / "Album", "a file of that name");

    EXPECT_EQ(m_operations.move(path("Album"), other).value(), other / "Album(1)");
    EXPECT_EQ(test::readFile(other / "Album(1)/track.mp3"), "track");
    EXPECT_EQ(test::readFile(other / "Album"), "a file of that name");
    EXPECT_FALSE(fs::exists(path("Album")));
    // An exact list, so a work file left behind in the destination would show up.
    EXPECT_EQ(names(other), (Names{"Album", "Album(1)"}));
}

} // namespace
} // namespace vorn
