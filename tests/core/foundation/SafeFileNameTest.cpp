/*
 * Checks the two guards on where a download is written, one cleaning a suggested name and one
 * testing whether a path stays below a folder, along with the host suffix tests. The name guard
 * works on text alone, while the folder guard has to follow real symlinks, so its test builds a
 * directory tree.
 */
#include "core/foundation/SafeFileName.h"

#include "core/downloads/RestrictedHosts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(SafeFileNameTest, NamesNeverLeaveTheirFolder) {
    // Slashes are removed, control characters become one underscore each, and a name that ends up
    // empty, "." or ".." becomes "file". So "../../etc/passwd" keeps its four dots but loses its
    // three slashes. The last row holds characters whose UTF-8 form shares its first two bytes
    // with the replaced direction marks, and they must survive.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"song.mp3", "song.mp3"},
        {"a/b.zip", "ab.zip"},
        {"", "file"},
        {".", "file"},
        {"..", "file"},
        {"/", "file"},
        {"../../etc/passwd", "....etcpasswd"},
        {std::string("a\0b", 3), "a_b"},
        {"line\r\nbreak\t.txt", "line__break_.txt"},
        {".bashrc", ".bashrc"},
        {"naïve résumé.pdf", "naïve résumé.pdf"},
        // A right-to-left override would list "\u202Efdp.exe" as "exe.pdf".
        {"\u202Efdp.exe", "_fdp.exe"},
        {"a\u202Ab\u202Dc\u2066d\u2069.txt", "a_b_c_d_.txt"},
        {"\u2067\u2068x", "__x"},
        {"\u2010dash\u2070.txt", "\u2010dash\u2070.txt"},
    };
    for (const auto& [input, expected] : rows) {
        EXPECT_EQ(safeFileName(input), expected) << input;
    }
}

TEST(SafeFileNameTest, InsideFolderResolvesDotsAndSymlinks) {
    test::TemporaryDirectory root;
    const auto documents = root.path() / "Documents";
    std::filesystem::create_directories(documents / "Music");
    // A link inside the folder that points to its parent: textually below it, in reality outside.
    std::filesystem::create_symlink(root.path(), documents / "escape");
    EXPECT_TRUE(isInsideFolder(documents, documents / "a.zip"));
    // Neither "new" nor the file exists, so the check must cope with a path whose tail is missing.
    EXPECT_TRUE(isInsideFolder(documents, documents / "Music" / "new" / "a.zip"));
    EXPECT_FALSE(isInsideFolder(documents, documents / ".." / "a.zip"));
    EXPECT_FALSE(isInsideFolder(documents, documents / "escape" / "a.zip"));
    // Shares the leading characters "Documents", so comparing path strings by prefix would wrongly
    // accept it.
    EXPECT_FALSE(isInsideFolder(documents, root.path() / "Documents2" / "a.zip"));
}

TEST(RestrictedHostsTest, PlainSuffixTest) {
    EXPECT_TRUE(isRestrictedHost("www.youtube.com"));
    EXPECT_TRUE(isRestrictedHost("youtu.be"));
    EXPECT_TRUE(isRestrictedHost("support.apple.com"));
    EXPECT_TRUE(isRestrictedHost("notyoutube.com")); // the same last characters are enough
    // The restricted name stands at the front, and only the end of the host counts.
    EXPECT_FALSE(isRestrictedHost("youtube.com.example.org"));
    EXPECT_FALSE(isRestrictedHost("example.com"));
    EXPECT_TRUE(isDocumentDownloadHost("doc-08-2c-docs.googleusercontent.com"));
    EXPECT_FALSE(isDocumentDownloadHost("example.com"));
}

} // namespace
} // namespace vorn
