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

ToolRun runTool(const std::string& arguments) {
    const std::string command = std::string(VORN_ARCHIVE_TOOL) + " " + arguments + " 2>/dev/null";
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
