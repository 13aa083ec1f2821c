#include "core/files/AbandonedWorkFiles.h"

#include "core/foundation/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(AbandonedWorkFilesTest, OnlyOldWorkFilesWhoseWriterIsGoneAreRemoved) {
    test::TemporaryDirectory root;
    test::TemporaryDirectory outside;
    const auto old = fs::file_time_type::clock::now() - 2h;
    const auto place = [&](const fs::path& path, bool stale) {
        test::writeFile(path, "bytes");
        if (stale) {
            fs::last_write_time(path, old);
        }
        return path;
    };
    const auto ended = std::to_string(endedProcess());
    const auto abandoned = place(root.path() / ".vorn-upload-0123456789abcdef.part", true);
    const auto deep = place(root.path() / "Music" / "Live" / ".vorn-upload-fedcba9876543210.part", true);
    // A zip, a duplicate and a folder import whose process was killed part way.
    const auto zip = place(root.path() / (".zip.partial-" + ended + "-0"), true);
    const auto duplicate = place(root.path() / "Music" / (".song.mp3.partial-" + ended + "-7"), true);
    const auto import = root.path() / (".import.partial-" + ended + "-2");
    place(import / "album" / "one.jpg", true);
    fs::last_write_time(import, old);
    // An upload in progress writes its file all the time.
    const auto live = place(root.path() / ".vorn-upload-00000000000000aa.part", false);
    const std::vector<fs::path> kept = {
        live,
        // A copy that a running process still writes, however long it takes.
        place(temporarySibling(root.path() / "import"), true),
        // A copy just cut short: it could be another system's that shares the folder.
        place(root.path() / (".film.mkv.partial-" + ended + "-1"), false),
        // The user's own files, even when named much alike.
        place(root.path() / ".vorn-upload-notours.part", true),
        place(root.path() / "vorn-upload-0123456789abcdef.part", true),
        place(root.path() / ".vorn-upload-0123456789abcdef.part.txt", true),
        place(root.path() / ("notes.partial-" + ended + "-1"), true),
        // Hidden folders are not walked.
        place(root.path() / ".git" / ".vorn-upload-2222222222222222.part", true),
        place(root.path() / ".git" / (".x.partial-" + ended + "-0"), true),
    };
    // A folder link leading out of the folder is not followed.
    const auto beyond = place(outside.path() / ".vorn-upload-1111111111111111.part", true);
    fs::create_directory_symlink(outside.path(), root.path() / "link");

    EXPECT_EQ(removeAbandonedWorkFiles(root.path(), 1h), 5u);
    for (const auto& path : {abandoned, deep, zip, duplicate, import}) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::exists(beyond));
    EXPECT_EQ(removeAbandonedWorkFiles(root.path() / "missing", 1h), 0u);
}

} // namespace
} // namespace vorn
