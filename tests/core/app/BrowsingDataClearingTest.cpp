/*
 * Fills the history, one bookmark and a folder of small files, clears, and compares what is left.
 * Both stores sit on one database, so the surviving bookmark shows that the clearing is limited to
 * history entries.
 */
#include "core/app/BrowsingDataClearing.h"

#include "core/browser/BookmarkEntryStore.h"
#include "core/foundation/Uuid.h"
#include "core/store/Database.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;

TEST(BrowsingDataClearingTest, HistoryAndTabImagesGoBookmarksAndPiecesStay) {
    test::TemporaryDirectory folder;
    auto database = Database::open(folder.path() / "records.sqlite3");
    HistoryEntryStore history(database);
    BookmarkEntryStore bookmarks(database);
    history.add({.id = makeUuidString(), .url = "http://127.0.0.1/a", .title = "a"});
    history.add({.id = makeUuidString(), .url = "http://127.0.0.1/b", .title = "b"});
    bookmarks.add({.id = makeUuidString(), .url = "http://127.0.0.1/kept", .title = "kept"});

    const auto caches = folder.path() / "caches";
    // The last two names begin like the first two but lack the underscore, so a removal by the
    // shorter prefixes thumb or fav would take them as well and fail the test.
    for (const auto* name : {"thumb_1234", "fav_1234", "12.0.0", "thumbnail.jpg", "favourites"}) {
        test::writeFile(caches / name, "x");
    }
    clearBrowsingData(history, caches);

    EXPECT_EQ(history.count(), 0);
    EXPECT_EQ(bookmarks.count(), 1);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(caches)) {
        left.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"12.0.0", "favourites", "thumbnail.jpg"}));

    // A Caches folder that is missing changes nothing else.
    clearBrowsingData(history, folder.path() / "missing");
}

} // namespace
} // namespace vorn
