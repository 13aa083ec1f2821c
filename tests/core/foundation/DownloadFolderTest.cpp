/*
 * Checks how a folder chosen for downloads becomes a list of names below Documents, and how such a
 * stored list is made usable again later. Choosing is strict and returns an error, while reading
 * back is lenient and falls back to Documents. Both depend on where symbolic links lead, so the
 * tests work on real folders built by a fixture. The remaining tests cover the short label for a
 * folder and the helpers that count, cut and trim text by whole characters.
 */
#include "core/foundation/DownloadFolder.h"

#include "core/foundation/Debug.h"
#include "core/foundation/UserCharacters.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

/// A home with Documents, a folder outside it, and a second spelling of the home
/// through a symbolic link.
class DownloadFolderTest : public ::testing::Test {
protected:
    // The folder that plays Documents is home/Documents/Vorn, so even its parent counts as
    // outside. Vorn2 is a sibling whose name starts with the same letters. Of the two links below
    // it, "out" leads away and "inner" leads back in.
    void SetUp() override {
        documents = temporary.path() / "home" / "Documents" / "Vorn";
        fs::create_directories(documents / "Music" / "Live Recordings 2024");
        fs::create_directories(temporary.path() / "elsewhere");
        fs::create_directories(temporary.path() / "home" / "Documents" / "Vorn2");
        fs::create_directory_symlink(temporary.path() / "home", temporary.path() / "linked-home");
        fs::create_directory_symlink(temporary.path() / "elsewhere", documents / "out");
        fs::create_directory_symlink(documents / "Music", documents / "inner");
    }

    test::TemporaryDirectory temporary;
    fs::path documents;
};

TEST_F(DownloadFolderTest, AChosenFolderIsStoredAsItsNamesBelowDocuments) {
    const fs::path linkedDocuments = temporary.path() / "linked-home" / "Documents" / "Vorn";
    struct Case {
        fs::path chosen;
        fs::path documents;
        Names names;
    };
    // Links have to be resolved on both sides before comparing: linked-home/Documents/Vorn/Music
    // and home/Documents/Vorn share no prefix as text, yet the result is {"Music"}. An empty list
    // stands for Documents itself, which is also what Music/.. comes down to.
    for (const auto& c : std::vector<Case>{
             {.chosen = documents, .documents = documents, .names = {}},
             {.chosen = documents / "Music" / "Live Recordings 2024",
             .documents = documents,
             .names = {"Music", "Live Recordings 2024"}},
             // The same folders spelled through a linked home, on either side.
             {.chosen = linkedDocuments / "Music", .documents = documents, .names = {"Music"}},
             {.chosen = documents / "Music", .documents = linkedDocuments, .names = {"Music"}},
             {.chosen = documents / "Music" / "..", .documents = documents, .names = {}},
             // A link that stays inside stores where it leads.
             {.chosen = documents / "inner", .documents = documents, .names = {"Music"}},
         }) {
        const auto names = DownloadFolder::componentsFor(c.chosen, c.documents);
        // Stops the test at the first refused folder, since the next line reads the value.
        ASSERT_TRUE(names) << c.chosen << ": " << names.error().message;
        EXPECT_EQ(*names, c.names) << c.chosen;
    }
}

TEST_F(DownloadFolderTest, FoldersOutsideDocumentsOrGoneAreRefused) {
    using Code = DownloadFolderError::Code;
    struct Case {
        fs::path chosen;
        Code code;
    };
    // Comparing paths as text would take Documents/Vorn2 for something below Documents/Vorn, so
    // whole names must be compared. "out" is below Documents by its spelling but not by where it
    // leads. A folder that is gone has a code of its own, so a caller can tell it from one in the
    // wrong place.
    for (const auto& c : std::vector<Case>{
             {.chosen = temporary.path() / "elsewhere", .code = Code::outsideDocuments},
             {.chosen = documents / "out", .code = Code::outsideDocuments},
             {.chosen = documents.parent_path(), .code = Code::outsideDocuments},
             {.chosen = documents.parent_path() / "Vorn2", .code = Code::outsideDocuments},
             {.chosen = documents / "gone", .code = Code::missing},
         }) {
        const auto names = DownloadFolder::componentsFor(c.chosen, documents);
        ASSERT_FALSE(names) << c.chosen;
        EXPECT_EQ(names.error().code, c.code) << c.chosen;
    }
}

TEST_F(DownloadFolderTest, StoredNamesThatLeadOutsideMeanDocuments) {
    struct Case {
        Names stored;
        Names usable;
        // Whether the row must leave a log line containing "outside Documents".
        bool logged = false;
    };
    // Two rules work together. A name that cannot be a single folder is dropped alone and
    // silently: {"..", "x"} leaves {"x"}. A link that leads outside discards the whole list and is
    // logged. {"..", "out"} needs both: dropping ".." leaves {"out"}, which then leads outside.
    // Unlike a newly chosen folder, "inner" keeps its stored name instead of becoming "Music".
    for (const auto& c : std::vector<Case>{
             {.stored = {}, .usable = {}},
             {.stored = {"Music", "Live Recordings 2024"}, .usable = {"Music", "Live Recordings 2024"}},
             // A folder deleted later is kept: the next download creates it again.
             {.stored = {"Music", "Gone", "Deeper"}, .usable = {"Music", "Gone", "Deeper"}},
             {.stored = {"inner"}, .usable = {"inner"}},
             {.stored = {"out"}, .usable = {}, .logged = true},
             {.stored = {"out", "below"}, .usable = {}, .logged = true},
             // Names that were never folders are skipped, as the engine always did.
             {.stored = {"..", "x"}, .usable = {"x"}},
             {.stored = {"Music", "a/b", ".", ""}, .usable = {"Music"}},
             {.stored = {std::string("a\0b", 3)}, .usable = {}},
             {.stored = {"..", "out"}, .usable = {}, .logged = true},
         }) {
        DebugCapture log;
        EXPECT_EQ(DownloadFolder::usableComponents(c.stored, documents), c.usable);
        EXPECT_EQ(log.contains("outside Documents"), c.logged);
    }
    EXPECT_EQ(DownloadFolder::folderPath({"Music", "x"}, documents), documents / "Music" / "x");
}

TEST(DownloadFolderLabelTest, LongNamesAreCutAtTenCharacters) {
    const std::string e = "e\xCC\x81"; // "e" and a combining acute accent: one character
    // Ten characters, but 20 code points and 30 bytes, so counting either of those would cut it.
    std::string tenAccented;
    for (int i = 0; i < 10; ++i) {
        tenAccented += e;
    }
    struct Case {
        Names components;
        std::string label;
    };
    // The label is the last name, or the given fallback for an empty list. Longer names keep ten
    // characters plus an ellipsis, and a space left at the cut goes: "123456789 ab" is cut to
    // "123456789 " and shown without that space. The joined family emoji counts as one character,
    // so nine more, " family p", fit after it.
    for (const auto& c : std::vector<Case>{
             {.components = {}, .label = "Documents"},
             {.components = {"Music", "Live Recordings 2024"}, .label = "Live Recor\u2026"},
             {.components = {"0123456789"}, .label = "0123456789"},
             {.components = {"123456789 ab"}, .label = "123456789\u2026"},
             {.components = {tenAccented}, .label = tenAccented},
             {.components = {tenAccented + "x"}, .label = tenAccented + "\u2026"},
             {.components = {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 family "
                             "photos"},
             .label = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 family p\u2026"},
         }) {
        EXPECT_EQ(DownloadFolder::label(c.components, "Documents"), c.label);
    }
}

TEST(UserCharactersTest, CountsAndCutsWholeCharacters) {
    EXPECT_EQ(countUserCharacters(""), 0u);
    EXPECT_EQ(countUserCharacters("abc"), 3u);
    EXPECT_EQ(countUserCharacters("e\xCC\x81x"), 2u);
    // Two regional indicator code points, eight bytes, make this single character.
    EXPECT_EQ(countUserCharacters("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"), 1u); // a flag
    EXPECT_EQ(firstUserCharacters("e\xCC\x81xy", 1), "e\xCC\x81");
    // Asking for more characters than there are returns the whole text.
    EXPECT_EQ(firstUserCharacters("ab", 5), "ab");
    EXPECT_EQ(firstUserCharacters("ab", 0), "");
    // Just the ends are trimmed; the space between the letters stays.
    EXPECT_EQ(trimWhitespace(" \n\t a b \xE2\x80\x83"), "a b"); // an em space too
    EXPECT_EQ(trimWhitespace("   "), "");
}

} // namespace
} // namespace vorn
