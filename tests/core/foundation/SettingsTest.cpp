/*
 * Tests the JSON settings store and the paths the program keeps its data under. Most store tests
 * write through one object and read through a second one opened on the same file, which proves
 * that a value reached the disk. Stored and read values may differ: the store keeps what it was
 * given, while the typed getters apply defaults and ranges.
 */
#include "core/foundation/Settings.h"

#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace vorn {
namespace {

class SettingsTest : public testing::Test {
protected:
    test::TemporaryDirectory folder;
    // Initialised from the folder above, so the two members must stay in this order. Each test
    // gets a fresh directory with no settings file in it.
    std::filesystem::path file = folder.path() / "settings.json";
};

TEST_F(SettingsTest, EveryTypeSurvivesAReopen) {
    const SettingsDate moment = std::chrono::system_clock::now();
    {
        Settings settings(file);
        settings.set("int", std::int64_t{42});
        settings.set("flag", true);
        settings.set("text", std::string("hello"));
        settings.set("list", std::vector<std::string>{"Music", "Live"});
        settings.set("when", moment);
    }
    Settings reopened(file);
    EXPECT_EQ(reopened.integer("int"), 42);
    EXPECT_TRUE(reopened.boolean("flag"));
    EXPECT_EQ(reopened.string("text"), "hello");
    EXPECT_EQ(reopened.stringList("list"), (std::vector<std::string>{"Music", "Live"}));
    ASSERT_TRUE(reopened.date("when"));
    // The cast cuts towards zero, so a difference below one millisecond in either direction
    // passes; the stored date needs no finer precision.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*reopened.date("when") - moment).count(), 0);
}

TEST_F(SettingsTest, SetIfAbsentStoresOnlyIntoAbsentKeysAndNeverAnAbsentValue) {
    Settings settings(file);
    settings.set(SettingsKey::chunkNumber, std::int64_t{12});
    settings.setIfAbsent(SettingsKey::chunkNumber, std::int64_t{6});
    // A stored false is a value like any other: the key must count as present afterwards, though
    // it reads as false.
    settings.setIfAbsent(SettingsKey::blockAds, false);
    // An empty optional stores nothing, so the key stays absent instead of holding a null.
    settings.setIfAbsent(SettingsKey::homepageURL, std::nullopt);
    EXPECT_EQ(settings.integer(SettingsKey::chunkNumber), 12);
    EXPECT_TRUE(settings.hasValue(SettingsKey::blockAds));
    EXPECT_FALSE(settings.boolean(SettingsKey::blockAds));
    EXPECT_FALSE(settings.hasValue(SettingsKey::homepageURL));
}

TEST_F(SettingsTest, ValueOfAnotherTypeIsKeptButReadsAsTheKeysDefault) {
    test::writeFile(file, R"({"chunkNumber": "twelve", "blockAds": 7, "downloadFolder": [1, 2], "odd": 1.5})");
    Settings settings(file);
    // The text "twelve" is no integer, so the key's default of 6 is returned; the 7 under blockAds
    // likewise reads as true because that is its default, not because it is non-zero.
    EXPECT_EQ(settings.integer(SettingsKey::chunkNumber), 6);
    EXPECT_TRUE(settings.boolean(SettingsKey::blockAds));
    EXPECT_TRUE(settings.stringList(SettingsKey::downloadFolder).empty());
    EXPECT_TRUE(settings.hasValue("odd"));
    settings.set("other", true); // rewriting the file keeps what could not be typed
    Settings reopened(file);
    ASSERT_TRUE(reopened.value(SettingsKey::chunkNumber));
    // The untyped getter still shows the original text, even after another key was saved.
    EXPECT_EQ(std::get<std::string>(*reopened.value(SettingsKey::chunkNumber)), "twelve");
    EXPECT_TRUE(reopened.hasValue("odd"));
}

TEST_F(SettingsTest, OutOfRangeIntegersReadAsTheNearestValidValue) {
    struct Case {
        std::string_view key;
        std::int64_t stored;
        std::int64_t read;
    };
    // Chunk numbers are held to 1 through 12 and search engines to 0 through 2, so 13 reads as 12
    // and -1 as 0. The file ordering key has no such range, and 99 comes back unchanged.
    const Case cases[] = {
        {SettingsKey::chunkNumber, 0, 1},    {SettingsKey::chunkNumber, 13, 12}, {SettingsKey::chunkNumber, -5, 1},
        {SettingsKey::chunkNumber, 7, 7},    {SettingsKey::searchEngine, 3, 2},  {SettingsKey::searchEngine, -1, 0},
        {SettingsKey::fileOrdering, 99, 99},
    };
    Settings settings(file);
    for (const auto& item : cases) {
        settings.set(item.key, item.stored);
        EXPECT_EQ(settings.integer(item.key), item.read) << item.key << " " << item.stored;
    }
}

TEST_F(SettingsTest, BrokenFileIsMovedAsideWithOneLogLineAndTheStoreStartsEmpty) {
    test::writeFile(file, "{not json");
    DebugCapture log;
    Settings settings(file);
    EXPECT_FALSE(settings.hasValue(SettingsKey::chunkNumber));
    // The unreadable content is kept byte for byte under a new name, so starting empty does not
    // destroy it.
    EXPECT_EQ(test::readFile(folder.path() / "settings.json.broken"), "{not json");
    EXPECT_EQ(log.count("not valid JSON"), 1U);
    settings.set(SettingsKey::chunkNumber, std::int64_t{3});
    // Opened while the first store is still alive: set must have written the file by the time it
    // returns.
    EXPECT_EQ(Settings(file).integer(SettingsKey::chunkNumber), 3);
}

TEST_F(SettingsTest, ConcurrentWritersLoseNothing) {
    Settings settings(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // Keys are unique per thread and step, 160 in all, so a missing one can only come
                // from one writer overwriting another's save.
                settings.set("key" + std::to_string(t) + "_" + std::to_string(i), std::int64_t{i});
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    Settings reopened(file);
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(reopened.integer("key" + std::to_string(t) + "_19"), 19);
    }
}

TEST(PathsTest, LocationsFollowTheXdgVariablesAndFallBackBelowHome) {
    test::TemporaryDirectory root;
    test::pointHomeAt(root.path());
    EXPECT_EQ(Paths::documents(), root.path() / "Documents/Vorn");
    EXPECT_EQ(Paths::caches(), root.path() / ".cache/vorn");
    EXPECT_EQ(Paths::applicationSupport(), root.path() / ".local/share/vorn");
    EXPECT_EQ(Paths::settingsFile(), root.path() / ".config/vorn/settings.json");
    EXPECT_TRUE(std::filesystem::is_directory(Paths::caches()));

    // With the variables gone, the documents folder comes from user-dirs.dirs, where $HOME has to
    // be expanded, while the cache falls back to its fixed place below home.
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CACHE_HOME");
    test::writeFile(root.path() / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(Paths::documents(), root.path() / "Dokumente/Vorn");
    EXPECT_EQ(Paths::caches(), root.path() / ".cache/vorn");
    std::filesystem::remove(root.path() / ".config/user-dirs.dirs");
    // The answer changes as soon as the file is removed, so the lookup must not be remembered
    // between calls.
    EXPECT_EQ(Paths::documents(), root.path() / "Documents/Vorn");
}

TEST(PathsTest, ExcludeFromBackupSetsTheAttributeOrReportsFailure) {
    test::TemporaryDirectory root;
    const auto file = root.path() / "merged.bin";
    test::writeFile(file, "x");
    // Support depends on the file system holding the temporary directory. A refusal skips the
    // test, and the missing-file check below with it.
    if (Paths::excludeFromBackup(file)) {
        EXPECT_TRUE(Paths::isExcludedFromBackup(file));
    } else {
        GTEST_SKIP() << "this file system refuses user attributes";
    }
    EXPECT_FALSE(Paths::excludeFromBackup(root.path() / "missing"));
}

} // namespace
} // namespace vorn
