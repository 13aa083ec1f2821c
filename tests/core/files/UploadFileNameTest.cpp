/*
 * Checks how a name sent by a client becomes a name on disk, and how that name is claimed. The
 * first tests are pure string tables: reducing to one component, undoing form escapes, and adding
 * a number within MAX_UPLOAD_NAME_BYTES. The last one works on a real folder, where many threads
 * compete for the same name.
 */
#include "core/files/UploadFileName.h"

#include "core/files/FreeNamePlacement.h"
#include "core/files/Utf8Text.h"
#include "tests/core/files/ShareTestClient.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace vorn {
namespace {

using test::repeated;

TEST(UploadFileNameTest, ReducesASentNameToOneSafeComponent) {
    const std::string euro = "\xe2\x82\xac"; // three bytes
    struct Case {
        std::string sent;
        std::string expected;
    };
    // Only what follows the last slash or backslash counts, so "a/b\c/" leaves nothing and becomes
    // "file". The case with a NUL passes its length of 9, as the literal would otherwise stop at
    // that byte. In the euro case ".txt" leaves 251 bytes: "a" and 83 characters take 250, and an
    // 84th would need 253.
    const std::vector<Case> cases{
        {"report.pdf", "report.pdf"},
        {"C:\\Users\\me\\report.pdf", "report.pdf"},
        {"/etc/passwd", "passwd"},
        {"a/b\\c/", "file"},
        {"", "file"},
        {".", "file"},
        {"..", "file"},
        // A leading dot would hide the item from the sharing page, and from most listings.
        {"...", "___"},
        {".bashrc", "_bashrc"},
        {"..hidden.txt", "__hidden.txt"},
        {"dir/.ssh", "_ssh"},
        {"a.b.", "a.b."},
        {std::string("a\0b\x1f\x7f.txt", 9), "a_b__.txt"},
        {"bad\xc3(.txt", "bad_(.txt"},
        // 300 bytes: cut to 255 with the extension kept.
        {std::string(300, 'x') + ".jpeg", std::string(250, 'x') + ".jpeg"},
        // The cut falls inside a character: the whole character goes.
        {"a" + repeated(euro, 100) + ".txt", "a" + repeated(euro, 83) + ".txt"},
        // An "extension" too long to keep: the name is cut as a whole.
        {"a." + std::string(300, 'e'), "a." + std::string(253, 'e')},
    };
    for (const auto& [sent, expected] : cases) {
        const auto name = uploadFileName(sent);
        EXPECT_EQ(name, expected) << sent;
        EXPECT_LE(name.size(), MAX_UPLOAD_NAME_BYTES);
        EXPECT_TRUE(Utf8Text::isValid(name)) << sent;
    }
}

TEST(UploadFileNameTest, FormFileNamesLoseOnlyTheEscapesBrowsersAdd) {
    struct Case {
        std::string sent;
        std::string decoded;
    };
    // Just %22, %0D and %0A are undone, in either case of the hex digits. %25 is not, so "%2522"
    // stays whole, while in "%%22" the first percent sign is kept and the rest becomes a quote.
    const std::vector<Case> cases{
        {"say %22hi%22.txt", "say \"hi\".txt"},
        {"a%0d%0Ab%0a%0D.txt", "a\r\nb\n\r.txt"},
        {"%%22", "%\""},
        {"%2522", "%2522"},
        {"%41%20%2F%5C.txt", "%41%20%2F%5C.txt"},
        {"end%2", "end%2"},
        {"end%", "end%"},
    };
    for (const auto& [sent, decoded] : cases) {
        EXPECT_EQ(decodedFormFileName(sent), decoded) << sent;
    }
}

TEST(UploadFileNameTest, NumberedCandidatesKeepTheFormAndFitTheLimit) {
    // Number 0 stands for the name as it is.
    EXPECT_EQ(numberedUploadName("a.txt", 0, false), "a.txt");
    EXPECT_EQ(numberedUploadName("a.txt", 2, false), "a(2).txt");
    EXPECT_EQ(numberedUploadName("a.tar.gz", 1, false), "a.tar(1).gz");
    EXPECT_EQ(numberedUploadName("Music", 1, true), "Music(1)");
    // The flag marks a folder, whose dots start no extension: the number goes last, not "v1(1).0".
    EXPECT_EQ(numberedUploadName("v1.0", 1, true), "v1.0(1)");

    const auto longFile = std::string(251, 'n') + ".txt";
    // The name already has 255 bytes, so the four of "(12)" are taken from the stem: 247 + 4 + 4 =
    // 255.
    EXPECT_EQ(numberedUploadName(longFile, 12, false), std::string(247, 'n') + "(12).txt");
    const auto longFolder = std::string(255, 'f');
    EXPECT_EQ(numberedUploadName(longFolder, 3, true), std::string(252, 'f') + "(3)");
    // 85 characters of three bytes fill the 255 bytes exactly; making room for "(1)" must not
    // split one.
    std::string wide;
    for (int i = 0; i < 85; ++i) {
        wide += "\xe2\x82\xac";
    }
    const auto numbered = numberedUploadName(wide, 1, true);
    EXPECT_LE(numbered.size(), MAX_UPLOAD_NAME_BYTES);
    EXPECT_TRUE(Utf8Text::isValid(numbered));
    EXPECT_TRUE(numbered.ends_with("(1)"));
}

TEST(FreeNamePlacementTest, ClaimsEveryNameOnceAndNeverReplaces) {
    const test::TemporaryDirectory folder;
    test::writeFile(folder.path() / "same.txt", "first");
    constexpr int MOVERS = 16;
    std::vector<std::filesystem::path> temporaries;
    for (int i = 0; i < MOVERS; ++i) {
        temporaries.push_back(folder.path() / (".tmp" + std::to_string(i)));
        test::writeFile(temporaries.back(), std::to_string(i));
    }
    std::vector<std::string> placed(MOVERS);
    std::vector<std::thread> movers;
    for (int i = 0; i < MOVERS; ++i) {
        // Each thread writes its own element of a vector sized beforehand, so no lock is needed;
        // `i` is captured by value because the loop goes on changing it.
        movers.emplace_back([&, i] { placed[i] = moveToFreeName(temporaries[i], folder.path(), "same.txt").value(); });
    }
    for (auto& mover : movers) {
        mover.join();
    }

    // A set drops duplicates, so 16 entries mean that no two movers were given the same name.
    EXPECT_EQ(std::set<std::string>(placed.begin(), placed.end()).size(), static_cast<std::size_t>(MOVERS));
    EXPECT_EQ(test::readFile(folder.path() / "same.txt"), "first");
    for (int i = 0; i < MOVERS; ++i) {
        // Found by the name returned, each file must hold its mover's number, so none was
        // overwritten by another.
        EXPECT_EQ(test::readFile(folder.path() / placed[i]), std::to_string(i));
        EXPECT_FALSE(std::filesystem::exists(temporaries[i]));
    }
    // Numbered as a folder, so the result is not "same(1).txt". Below, a missing parent is
    // reported and not created.
    EXPECT_EQ(createFreeFolder(folder.path(), "same.txt").value(), "same.txt(1)");
    EXPECT_EQ(createFreeFolder(folder.path() / "missing", "x").error(), std::errc::no_such_file_or_directory);
}

} // namespace
} // namespace vorn
