// The archive tool run as its own process, as a user or a script would run it.

#include "tests/support/ArchiveFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>

namespace vorn {
namespace {

using test::FixtureEntry;
using Kind = FixtureEntry::Kind;

struct ToolRun {
    int exitCode = -1;
    nlohmann::json answer;
};

// Runs a shell command line that ends by running the tool.
ToolRun runCommand(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.answer = nlohmann::json::parse(output, nullptr, false);
    return run;
}

ToolRun runTool(const std::string& arguments) {
    return runCommand(std::string(VORN_ARCHIVE_TOOL) + " " + arguments + " 2>/dev/null");
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

TEST(ArchiveTool, HostileArchivesArePartialAndNothingLandsOutsideTheTarget) {
    test::TemporaryDirectory dir;
    const auto docs = dir.path() / "docs";
    const auto outside = dir.path() / "outside";
    std::filesystem::create_directories(docs);
    std::filesystem::create_directories(outside);
    const std::vector<FixtureEntry> hostile = {
        {.name = "../escaped", .data = "x"},
        {.name = (outside / "absolute").string(), .data = "x"},
        {.name = "lnk", .kind = Kind::symbolicLink, .link = outside.string()},
        {.name = "lnk/pwned", .data = "p"},
        {.name = "hard", .kind = Kind::hardLink, .link = "../outside/target"},
        {.name = "null", .kind = Kind::device},
        {.name = "tool", .data = "bin", .mode = 04755},
    };
    test::writeTar(docs / "evil.tar", hostile);
    test::writeZip(docs / "evil.zip", hostile);
    for (const auto* archive : {"evil.tar", "evil.zip"}) {
        const auto run = runTool("extract " + quoted(docs / archive));
        EXPECT_EQ(run.exitCode, 1) << archive;
        EXPECT_EQ(run.answer["status"], "partial") << archive;
        EXPECT_EQ(run.answer["reason"], "unsafe") << archive;
        EXPECT_GE(run.answer["skipped"].get<int>(), 4) << archive;
        const std::filesystem::path target = run.answer["target"].get<std::string>();
        EXPECT_EQ(target.parent_path(), docs) << archive;
        for (const auto& [name, contents] : test::treeOf(target)) {
            EXPECT_NE(contents, "<link>") << archive << ": " << name;
        }
        EXPECT_EQ(std::filesystem::status(target / "tool").permissions(), std::filesystem::perms(0755)) << archive;
    }
    EXPECT_TRUE(test::treeOf(outside).empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escaped"));
}

// A disk that runs out of room for new items part way: whether a folder or a file is the
// first item refused, the extraction stops and says the disk is full, keeping what it wrote.
// The small disk is a tmpfs in a mount namespace of the tool's own (as root, or as a user
// where user namespaces are allowed), so nothing outside the test sees it.
TEST(ArchiveTool, ADiskFullOfItemsStopsTheExtractionAsOutOfSpace) {
    test::TemporaryDirectory dir;
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < 30; ++i) {
        entries.push_back({.name = "folder" + std::to_string(i) + "/file", .data = "x"});
    }
    test::writeZip(dir.path() / "many.zip", entries);
    test::writeTar(dir.path() / "many.tar", entries);
    const auto disk = dir.path() / "disk";
    std::filesystem::create_directory(disk);
    if (test::shell("unshare -rm true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no mount namespace can be made here";
    }
    // The disk's root, the archive and the target take three of its items; the rest run
    // out once on a folder and once on a file.
    for (const auto* archive : {"many.zip", "many.tar"}) {
        for (const int items : {12, 13}) {
            const auto script = "mount -t tmpfs -o size=100m,nr_inodes=" + std::to_string(items) + " tmpfs " +
                                quoted(disk) + " && cp " + quoted(dir.path() / archive) + " " + quoted(disk) + " && " +
                                VORN_ARCHIVE_TOOL + " extract " + quoted(disk / archive);
            const auto run = runCommand("unshare -rm --propagation private sh -c \"" + script + "\" 2>/dev/null");
            const auto& answer = run.answer;
            const auto output = answer.dump();
            EXPECT_EQ(answer["status"], "partial") << archive << " with " << items << " items: " << output;
            EXPECT_EQ(answer["reason"], "space") << archive << " with " << items << " items: " << output;
            EXPECT_EQ(answer["skipped"], 0) << archive << " with " << items << " items: " << output;
        }
    }
}

TEST(ArchiveTool, ZipsOpenElsewhereAndAPasswordZipFailsWithoutAFolder) {
    test::TemporaryDirectory dir;
    test::makeSampleTree(dir.path() / "photos");
    const auto zipped = runTool("zip photos " + quoted(dir.path() / "photos"));
    ASSERT_EQ(zipped.exitCode, 0);
    EXPECT_EQ(zipped.answer["status"], "ok");
    const std::filesystem::path archive = zipped.answer["archive"].get<std::string>();
    EXPECT_EQ(archive, dir.path() / "photos.zip");
    EXPECT_EQ(test::shell("unzip -tq " + quoted(archive) + " >/dev/null"), 0);

    const auto again = runTool("extract " + quoted(archive));
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.answer["status"], "ok");
    EXPECT_EQ(again.answer["target"], (dir.path() / "photos(1)").string());
    EXPECT_EQ(test::treeOf(dir.path() / "photos(1)" / "photos"), test::treeOf(dir.path() / "photos"));

    ASSERT_EQ(test::shell("cd " + quoted(dir.path()) + " && zip -q -r -P pw locked.zip photos"), 0);
    const auto locked = runTool("extract " + quoted(dir.path() / "locked.zip"));
    EXPECT_EQ(locked.exitCode, 1);
    EXPECT_EQ(locked.answer["status"], "failed");
    EXPECT_EQ(locked.answer["reason"], "password");
    EXPECT_EQ(locked.answer["target"], "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "locked"));
    EXPECT_EQ(runTool("zip '' " + quoted(dir.path() / "photos")).answer["status"], "failed");
}

} // namespace
} // namespace vorn
