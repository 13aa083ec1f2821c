/*
 * Checks the texts shown to the user, from the tables that hold them to the placeholders filled in
 * at the end. The bundled English table is compared with the entries defined in code, while small
 * tables written by a fixture show how a language is chosen and what happens when a table or key
 * is absent. A text is looked up at its first read and then kept for the process. Language and
 * resource folder must therefore be set before that read, and tests of several languages ask
 * StringTable directly.
 */
#include "core/foundation/Localized.h"

#include "core/foundation/Resources.h"
#include "core/foundation/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <thread>

namespace vorn {
namespace {

// Each test runs in its own process, so the first look-up of a text happens in the test.
void setLanguage(const char* language) {
    // These variables take precedence over LANG, so a value inherited from the shell would
    // override the language a test asks for.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        unsetenv(name);
    }
    setenv("LANG", language, 1);
}

// Fatal assertions need a function that returns void, so a failure is recorded with ADD_FAILURE
// and an empty table is returned. The calling test then goes on, but is already marked as failed.
StringTable bundledEnglish() {
    const auto file = Resources::path("strings/en.json");
    if (!file) {
        ADD_FAILURE() << "strings/en.json is missing";
        return {};
    }
    auto table = StringTable::load(*file);
    if (!table) {
        ADD_FAILURE() << table.error();
        return {};
    }
    return *table;
}

TEST(LocalizedTest, BundledEnglishTableAgreesWithTheCode) {
    const auto table = bundledEnglish();
    std::set<std::string> codeKeys;
    std::set<std::string> names;
    // Matches whole keys made of two capitalised words, such as "Clear.Download". A key like
    // "Paused" does not match and must have no value, because it serves as the English text
    // itself.
    const std::regex dotted("[A-Z][a-z]+\\.[A-Z][a-z]+");
    for (const auto& text : Localized::all()) {
        EXPECT_TRUE(codeKeys.emplace(text.key).second) << "key twice: " << text.key;
        EXPECT_TRUE(names.emplace(text.name).second) << "name twice: " << text.name;
        EXPECT_EQ(text.defaultValue, "");
        // Must stop the test here, as the next line dereferences the comment.
        ASSERT_TRUE(table.comment(text.key)) << "missing from en.json: " << text.key;
        EXPECT_EQ(*table.comment(text.key), text.comment) << text.key;
        // A dotted key would show as itself without an English value.
        EXPECT_EQ(table.hasValue(text.key), std::regex_match(std::string(text.key), dotted)) << text.key;
    }
    // The loop above finds entries missing from the table; this one finds entries left over in it.
    for (const auto& key : table.keys()) {
        EXPECT_TRUE(codeKeys.count(key)) << "en.json holds a key the code does not define: " << key;
    }
    EXPECT_EQ(table.text("Clear.Download"), "Clear");
    EXPECT_EQ(table.text("Show.File"), "Show File");
}

TEST(LocalizedTest, TextsReadFromTheEnglishTableAndKeepTheirThreeFullStops) {
    // Has to come before the first read below, which settles the language.
    setLanguage("C.UTF-8");
    EXPECT_EQ(Localized::connecting(), "Connecting...");
    EXPECT_EQ(Localized::finalizing(), "Finalizing...");
    EXPECT_EQ(Localized::processing(), "Processing...");
    EXPECT_EQ(Localized::clearDownload(), "Clear");
    EXPECT_EQ(Localized::addItem(), "Add");
    EXPECT_EQ(Localized::downloadQuestion(), "Download {filename}?");
    EXPECT_EQ(Localized::downloadWithApp(), "Download with Vorn");
    EXPECT_EQ(Localized::cancel(), "Cancel");
}

class LocalizedTableTest : public testing::Test {
protected:
    test::TemporaryDirectory bundle;

    // English gives "Paused" no value, so the key itself has to appear. The German text names the
    // total before the downloaded size, which shows that placeholders are filled by name and not
    // by position.
    void SetUp() override {
        test::writeFile(bundle.path() / "strings/en.json",
                        R"({"Paused": {"comment": "c"}, "Clear.Download": {"value": "Clear", "comment": "c"}})");
        test::writeFile(bundle.path() / "strings/de.json",
                        R"({"Paused": {"value": "Angehalten"}, "Clear.Download": {"value": "Entfernen"},
                            "{downloaded_size} of {total_size}": {"value": "{total_size}: {downloaded_size}"}})");
        Resources::setDirectory(bundle.path());
    }
    // The directory setting outlives the fixture, so it is cleared before the temporary folder it
    // points to goes away.
    void TearDown() override { Resources::setDirectory({}); }
};

TEST_F(LocalizedTableTest, UserLanguageIsLookedUpOnceAndKeptForTheRun) {
    setLanguage("de_DE.UTF-8");
    // Bound as a reference on purpose: comparing addresses below shows that the second read
    // returns the same stored string, not an equal copy.
    const std::string& paused = Localized::paused();
    EXPECT_EQ(paused, "Angehalten");
    EXPECT_EQ(Localized::connecting(), "Connecting..."); // not in the table: the key
    setLanguage("en_US.UTF-8");
    EXPECT_EQ(&Localized::paused(), &paused);
    EXPECT_EQ(Localized::paused(), "Angehalten");
    EXPECT_EQ(Localized::clearDownload(), "Entfernen"); // first read now, still the table of the start
    EXPECT_EQ(
        fillPlaceholders(Localized::downloadedOfTotal(), {{"{downloaded_size}", "1 MB"}, {"{total_size}", "2 MB"}}),
        "2 MB: 1 MB");
}

TEST_F(LocalizedTableTest, FirstReadsFromManyThreadsLookUpOnce) {
    setLanguage("de");
    std::vector<const std::string*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes its own element of a vector that is already at full size, so the test
        // needs no lock.
        threads.emplace_back([&seen, i] { seen[i] = &Localized::paused(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Equal addresses mean that all threads got one stored string, even if they asked at the same
    // moment.
    for (const auto* text : seen) {
        EXPECT_EQ(text, seen.front());
    }
    EXPECT_EQ(*seen.front(), "Angehalten");
}

TEST_F(LocalizedTableTest, LanguageWithoutTableFallsBackToEnglishAndMissingKeysShowAsKeys) {
    setLanguage("fr_FR.UTF-8");
    EXPECT_EQ(Localized::clearDownload(), "Clear");
    EXPECT_EQ(Localized::paused(), "Paused");      // an entry without a value
    EXPECT_EQ(Localized::showFile(), "Show.File"); // no entry at all
}

TEST_F(LocalizedTableTest, LanguagePreferenceFollowsTheEnvironment) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        std::vector<std::string> preferred;
        std::string table;
    };
    // LANGUAGE is a list that goes ahead of the locale, and LC_ALL hides LANG. A locale loses its
    // encoding and modifier and is tried with its territory first: "de_AT.UTF-8@euro" gives de_AT,
    // then de. The first language with a table wins, so "fr:de" ends at de.json because there is
    // no French table. "de/../../x" is cut at its first dot, and the remaining "de/" finds no
    // table.
    const Case cases[] = {
        {nullptr, nullptr, "de_AT.UTF-8@euro", {"de_AT", "de"}, "de.json"},
        {"fr:de", nullptr, "en_US.UTF-8", {"fr", "de", "en_US", "en"}, "de.json"},
        {nullptr, "de_CH", "fr_FR", {"de_CH", "de"}, "de.json"},
        {nullptr, nullptr, "C", {}, "en.json"},
        {"", "", "POSIX", {}, "en.json"},
        {"de/../../x", nullptr, nullptr, {"de/"}, "en.json"},
    };
    for (const auto& item : cases) {
        // Values set for the previous row would otherwise still count in this one.
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            unsetenv(name);
        }
        // A nullptr in the row leaves the variable unset.
        if (item.language) {
            setenv("LANGUAGE", item.language, 1);
        }
        if (item.lcAll) {
            setenv("LC_ALL", item.lcAll, 1);
        }
        if (item.lang) {
            setenv("LANG", item.lang, 1);
        }
        // A Localized text would keep the language of the first row, so the choice is tested
        // without one.
        const auto preferred = StringTable::preferredLanguages();
        EXPECT_EQ(preferred, item.preferred) << item.lang;
        const auto file = StringTable::fileForLanguages(preferred);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->filename(), item.table) << item.lang;
    }
}

// Broken syntax, a top level that is no object, an entry that is no object and a missing file must
// each give an error, not an empty table that would pass for a valid one.
TEST(LocalizedTest, BrokenOrMissingTablesAreErrors) {
    test::TemporaryDirectory folder;
    test::writeFile(folder.path() / "broken.json", "{\"a\": ");
    test::writeFile(folder.path() / "list.json", "[1, 2]");
    test::writeFile(folder.path() / "odd.json", R"({"a": "not an object"})");
    EXPECT_FALSE(StringTable::load(folder.path() / "broken.json"));
    EXPECT_FALSE(StringTable::load(folder.path() / "list.json"));
    EXPECT_FALSE(StringTable::load(folder.path() / "odd.json"));
    EXPECT_FALSE(StringTable::load(folder.path() / "missing.json"));
}

TEST(LocalizedTest, PlaceholdersAreReplacedWhereverTheyStandInOnePass) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    // In the first row {total_size} becomes the text "{filename}", which then stays, although
    // {filename} has a replacement too. Replacing one placeholder after another would give "1 MB
    // of a.zip". Inserted text is thus never searched again, so a file name containing braces
    // comes through unchanged. Unknown names and an unclosed brace stay as they are.
    const Case cases[] = {
        {"{downloaded_size} of {total_size}", "1 MB of {filename}"},
        {"{total_size} / {downloaded_size} / {total_size}", "{filename} / 1 MB / {filename}"},
        {"Download {filename}?", "Download a.zip?"},
        {"no placeholders", "no placeholders"},
        {"{unknown} {filename", "{unknown} {filename"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(
            fillPlaceholders(item.text,
                             {{"{downloaded_size}", "1 MB"}, {"{total_size}", "{filename}"}, {"{filename}", "a.zip"}}),
            item.expected)
            << item.text;
    }
}

} // namespace
} // namespace vorn
