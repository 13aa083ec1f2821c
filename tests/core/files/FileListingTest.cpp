/*
 * Turns real folders into rows and checks which items appear and what each row says about them.
 * The first two tests fill a fresh temporary folder, list it and look rows up by name, so they
 * hold whatever order the file system returns. The third test covers paths that cannot be listed,
 * where the outcome is an empty result instead of an error. The last one needs no disk: it builds
 * rows by hand and separates a row's identity from its equality.
 */
#include "core/files/FileListing.h"

#include "core/foundation/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

namespace vorn {
namespace {

namespace fs = std::filesystem;

// Drops the listing order, so lookups and comparisons do not depend on it. If two rows shared a
// name, emplace would keep the first.
std::map<std::string, FileDescriptor> byName(const std::vector<FileDescriptor>& rows) {
    std::map<std::string, FileDescriptor> found;
    for (const auto& row : rows) {
        found.emplace(row.name, row);
    }
    return found;
}

class FileListingTest : public testing::Test {
protected:
    test::TemporaryDirectory m_folder;
    fs::path path(const std::string& name) const { return m_folder.path() / name; }
};

TEST_F(FileListingTest, ListsHiddenItemsButNotTheApplicationsWorkFiles) {
    test::writeFile(path("report.pdf"), "12345");
    test::writeFile(path(".bashrc"), "x");
    test::writeFile(path("a.tar.gz"), "");
    fs::create_directory(path("Music"));
    fs::create_directory(path(".config"));
    // Only the work file is created, never movie.mp4 itself, so neither name may turn up in the
    // rows.
    test::writeFile(temporarySibling(path("movie.mp4")), "half");
    test::writeFile(path(".vorn-upload-0123456789abcdef.part"), "upload");
    // The name only resembles a work file. A filter that matched a fragment such as ".partial"
    // would hide something the user owns.
    test::writeFile(path(".notes.partial-x"), "a user's own file");

    const auto rows = byName(listFolderRows(m_folder.path(), ListingContent::everything));
    std::vector<std::string> names;
    for (const auto& [name, row] : rows) {
        names.push_back(name);
    }
    // The map walks its keys in byte order: a dot sorts before capitals and capitals before small
    // letters, which puts "Music" ahead of "a.tar.gz".
    EXPECT_EQ(names,
              (std::vector<std::string>{".bashrc", ".config", ".notes.partial-x", "Music", "a.tar.gz", "report.pdf"}));

    struct Expected {
        std::string name;
        std::string ext;
        bool isFolder;
        std::uint64_t size;
        bool dated;
    };
    // The extension is what follows the last dot, so "a.tar.gz" gives "gz", while a leading dot
    // alone, as in ".bashrc", gives none. Folders carry size 0 and no date.
    const Expected expected[] = {
        {.name = "report.pdf", .ext = "pdf", .isFolder = false, .size = 5, .dated = true},
        {.name = ".bashrc", .ext = "", .isFolder = false, .size = 1, .dated = true},
        {.name = "a.tar.gz", .ext = "gz", .isFolder = false, .size = 0, .dated = true},
        {.name = "Music", .ext = "", .isFolder = true, .size = 0, .dated = false},
    };
    for (const auto& item : expected) {
        const auto& row = rows.at(item.name);
        EXPECT_EQ(row.url, path(item.name));
        EXPECT_EQ(row.ext, item.ext) << item.name;
        EXPECT_EQ(row.isFolder, item.isFolder) << item.name;
        EXPECT_EQ(row.size, item.size) << item.name;
        EXPECT_EQ(row.modified.has_value(), item.dated) << item.name;
    }
}

TEST_F(FileListingTest, LinksAreFollowedAndWhatCannotBeReadIsAnUndatedEmptyFile) {
    fs::create_directory(path("real"));
    test::writeFile(path("real/inside.txt"), "inside");
    fs::create_directory_symlink(path("real"), path("to folder"));
    fs::create_symlink(path("real/inside.txt"), path("to file"));
    // The target is never created, so following this link fails, yet the link must still get a
    // row.
    fs::create_symlink(path("missing"), path("broken"));
    // A name that is not UTF-8 is kept byte for byte.
    const std::string latin1 = "caf\xE9.txt";
    test::writeFile(path(latin1), "x");

    auto rows = byName(listFolderRows(m_folder.path(), ListingContent::everything));
    EXPECT_TRUE(rows.at("to folder").isFolder);
    // Six is the length of "inside", the size of the target and not of the link.
    EXPECT_EQ(rows.at("to file").size, 6u);
    EXPECT_FALSE(rows.at("broken").isFolder);
    EXPECT_EQ(rows.at("broken").size, 0u);
    EXPECT_FALSE(rows.at("broken").modified);
    EXPECT_EQ(rows.at(latin1).url, path(latin1));

    // The chooser keeps what is a folder once links are followed.
    rows = byName(listFolderRows(m_folder.path(), ListingContent::foldersOnly));
    // The two are "real" and the link to it. The link to a file, the broken link and the plain
    // file drop out.
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows.contains("real"));
    EXPECT_TRUE(rows.contains("to folder"));
}

TEST_F(FileListingTest, AFolderThatCannotBeListedGivesNoRows) {
    test::writeFile(path("file.txt"), "x");
    EXPECT_TRUE(listFolderContents(path("gone"), ListingContent::everything).empty());
    // A plain file cannot be opened as a folder and ends the same way as a missing path.
    EXPECT_TRUE(listFolderContents(path("file.txt"), ListingContent::everything).empty());
    if (::geteuid() != 0) { // root reads any folder
        fs::create_directory(path("locked"));
        test::writeFile(path("locked/secret"), "x");
        ::chmod(path("locked").c_str(), 0);
        // Mode 0 shuts out even the owner. The mode is restored afterwards, since a locked folder
        // with something in it could not be emptied and removed.
        EXPECT_TRUE(listFolderContents(path("locked"), ListingContent::everything).empty());
        ::chmod(path("locked").c_str(), 0700);
    }
}

TEST_F(FileListingTest, ARowIsItsNameAndChangesWithItsSizeOrDate) {
    FileDescriptor a{.url = "/d/a.txt", .ext = "txt", .name = "a.txt", .size = 1, .isFolder = false, .modified = {}};
    auto grown = a;
    grown.size = 2;
    auto touched = a;
    touched.modified = std::chrono::system_clock::now();
    auto other = a;
    other.name = "b.txt";
    // Identity survives a new size, while equality does not. That lets a caller tell a changed row
    // from a different one.
    EXPECT_EQ(grown.identity(), a.identity());
    EXPECT_NE(grown, a);
    EXPECT_NE(touched, a);
    EXPECT_NE(other.identity(), a.identity());
    EXPECT_EQ(a, a);
}

} // namespace
} // namespace vorn
