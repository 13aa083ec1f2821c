/*
 * Checks how body files in a transfer folder are tied to the process that writes them, and what is
 * swept away once that process is gone. A file name carries its owner's pid and start time, so the
 * tests start real child processes, build names from them and compare the folder before and after
 * a sweep. The second test adds the note file kept beside a body, which must be readable as a
 * whole or count as absent.
 */
#include "core/net/TransferFiles.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A null argument ends the list right after the program name. The caller has to reap the child
// with waitpid.
pid_t spawn(const char* program, const char* argument) {
    char* arguments[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program, nullptr, nullptr, arguments, environ), 0);
    return pid;
}

// When `pid` started, as field 22 of its /proc stat line gives it.
std::string startTimeOf(pid_t pid) {
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    // Field 2 is the program name in parentheses and may itself hold spaces or a ')', so reading
    // begins after the last ')'. The first value read there is field 3, the last one field 22.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string field;
    for (int number = 3; number <= 22; ++number) {
        fields >> field;
    }
    return field;
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(TransferFilesTest, OnlyFilesOfProcessesThatStillRunAreKept) {
    test::TemporaryDirectory folder;
    const pid_t running = spawn("/bin/sleep", "60");
    const pid_t ended = spawn("/bin/true", nullptr);
    int status = 0;
    // Until it is reaped, an ended child keeps its pid and its /proc entry as a zombie.
    waitpid(ended, &status, 0);
    const std::string own = std::to_string(::getpid());

    // The first two names belong to this process and to the sleeping child. The other two have no
    // live owner but do not follow the naming either, so the sweep must not touch them.
    const std::set<std::string> kept = {
        "transfer-1-" + net::TransferFiles::makeToken() + ".tmp",
        "transfer-2-" + std::to_string(running) + "." + startTimeOf(running) + ".0a1b2c3d.tmp",
        "notes.txt",
        "transfer-x-1.2.3.tmp",
    };
    const std::set<std::string> removed = {
        // The pid is given again to a process started later.
        "transfer-3-" + own + ".1.0a1b2c3d.tmp",
        "transfer-4-" + std::to_string(ended) + ".1.0a1b2c3d.tmp",
        // The naming of builds that did not name the owner.
        "transfer-5-0a1b2c3d.tmp",
        "transfer-6-.tmp",
    };
    for (const auto& names : {kept, removed}) {
        for (const auto& name : names) {
            test::writeFile(folder.path() / name, "body");
        }
    }

    EXPECT_EQ(net::TransferFiles::removeUnowned(folder.path()), removed.size());
    EXPECT_EQ(namesIn(folder.path()), kept);
    EXPECT_EQ(net::TransferFiles::removeUnowned(folder.path() / "missing"), 0U);

    kill(running, SIGKILL);
    waitpid(running, &status, 0);
    // With the child killed and reaped, its file is the only one that changed sides.
    EXPECT_EQ(net::TransferFiles::removeUnowned(folder.path()), 1U);
}

TEST(TransferFilesTest, NotesSayWhatALeftBodyFileHoldsAndGoWithTheirBodyFile) {
    test::TemporaryDirectory folder;
    namespace files = net::TransferFiles;
    // The owner in this name is pid 1 with start time 1, which stands for a process that no longer
    // runs.
    const auto dead = folder.path() / "transfer-7-1.1.0a1b2c3d.tmp";
    const auto cut = folder.path() / "transfer-8-1.1.0a1b2c3d.tmp";
    const auto live = folder.path() / ("transfer-9-" + files::makeToken() + ".tmp");
    const files::TransferNote note{.note = "part 3 0 TOKEN", .firstByte = 5000, .etag = "\"v1\"", .lastModified = {}};
    for (const auto& body : {dead, cut, live}) {
        test::writeFile(body, "0123456789");
        EXPECT_TRUE(files::writeNote(body, note));
    }
    EXPECT_EQ(files::readNote(dead), note);
    // A note cut off while it was written, and one that would break its lines, are no notes.
    const std::string whole = test::readFile(files::notePath(cut));
    test::writeFile(files::notePath(cut), whole.substr(0, whole.find("note ")));
    EXPECT_FALSE(files::readNote(cut));
    EXPECT_FALSE(files::writeNote(dead, {.note = "two\nlines", .firstByte = 0, .etag = {}, .lastModified = {}}));
    EXPECT_EQ(files::readNote(dead), note);

    auto left = files::leftovers(folder.path());
    // The test does not rely on the order of the list. Sorted by path, transfer-7 comes first and
    // transfer-8 second.
    std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.bodyFile < b.bodyFile; });
    ASSERT_EQ(left.size(), 2U) << "the running process's file is not left over";
    EXPECT_EQ(left[0].bodyFile, dead);
    EXPECT_EQ(left[0].size, 10);
    EXPECT_EQ(left[0].note, note);
    // The body with the cut-off note is still listed, only without a note.
    EXPECT_FALSE(left[1].note);

    // A note whose body file went is removed with the dead process's files.
    fs::remove(dead);
    // Three files go here: the body of cut and the notes of cut and dead. The count is 1 because
    // it covers body files only.
    EXPECT_EQ(files::removeUnowned(folder.path()), 1U);
    EXPECT_EQ(namesIn(folder.path()),
              (std::set<std::string>{live.filename().string(), files::notePath(live).filename().string()}));
}

} // namespace
} // namespace vorn
