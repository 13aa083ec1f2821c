/*
 * These tests check how the downloads list is built from record ids and live downloads, how it
 * changes, and what its clear and redownload actions do. The fixture puts tasks straight into the
 * manager's registry under fake sessions, so each test picks the statuses it needs without
 * connecting. Section tests go from ids to a section, then through noted changes to a new section,
 * and compare the row keys of the two. The last suite feeds hand-made keys to the row diff and
 * needs no engine.
 */
#include "core/downloads/DownloadSectionModel.h"

#include "core/downloads/DownloadManager.h"
#include "core/downloads/DownloadsListActions.h"
#include "core/foundation/Paths.h"
#include "tests/support/TestSupport.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace vorn {
namespace {

namespace fs = std::filesystem;

class DownloadsListTest : public testing::Test {
protected:
    // A download in the registry with `status`, not connected.
    std::shared_ptr<DownloadTask> add(std::int64_t id, DownloadStatus status) {
        DownloadTask::Setup setup;
        setup.id = id;
        // The id goes into both the URL and the file name, so downloads with different ids in one
        // test don't share a name.
        setup.url = "http://127.0.0.1:9/file" + std::to_string(id) + ".bin";
        setup.fileName = "file" + std::to_string(id) + ".bin";
        setup.savePath = DownloadTask::makeSavePath(setup.fileName);
        setup.status = status;
        auto task = DownloadTask::make(setup);
        // Assigning through the index replaces a task already registered under this id; the
        // record-changes test relies on that when it adds id 7 twice.
        engine.manager->downloadTasks[id] = task;
        return task;
    }
    static std::vector<DownloadEntry> records(const std::vector<std::int64_t>& ids) {
        std::vector<DownloadEntry> result;
        for (const auto id : ids) {
            // Only the id is filled in, so sections built from these records can be matched to
            // live downloads by nothing else.
            DownloadEntry entry;
            entry.id = id;
            result.push_back(entry);
        }
        return result;
    }
    static std::vector<std::int64_t> ids(const DownloadSectionModel& section) {
        std::vector<std::int64_t> result;
        for (const auto& task : section.items) {
            result.push_back(task->id);
        }
        return result;
    }
    // Ids come out in the registry's own iteration order, and the clear-all test compares them
    // with an ascending list.
    [[nodiscard]] std::vector<std::int64_t> registered() const {
        std::vector<std::int64_t> result;
        for (const auto& [id, task] : engine.manager->downloadTasks) {
            result.push_back(id);
        }
        return result;
    }

    // The braces fill `Options` by position: `true` is `fakeNetwork`, and the request time-out
    // keeps its default. A field added in front of it would change the meaning here.
    test::EngineHarness engine{test::EngineHarness::Options{true}};
};

TEST_F(DownloadsListTest, SectionKeepsTheRecordsOrderAndSkipsRecordsWithoutALiveDownload) {
    add(7, DownloadStatus::active);
    add(5, DownloadStatus::completed);
    add(2, DownloadStatus::paused);
    add(9, DownloadStatus::connecting); // no record yet: not listed
    // Record 6 has no live download.
    EXPECT_EQ(ids(makeSections(records({7, 6, 5, 2}), *engine.manager)), (std::vector<std::int64_t>{7, 5, 2}));
    EXPECT_TRUE(makeSections({}, *engine.manager).items.empty());
    EXPECT_EQ(DownloadSectionModel::identity, "");
}

TEST_F(DownloadsListTest, ChangesToTheRecordsUpdateTheSectionWithoutTheOtherRecords) {
    const auto seven = add(7, DownloadStatus::active);
    add(5, DownloadStatus::completed);
    const auto two = add(2, DownloadStatus::paused);
    // This must be built before id 7 is registered again, because the old section has to hold the
    // first task for the diff to see a replacement.
    const DownloadSectionModel shown = makeSectionsFromIds({7, 5, 2}, *engine.manager);

    const auto nine = add(9, DownloadStatus::connecting);
    const auto newSeven = add(7, DownloadStatus::connecting); // a new download took id 7
    RecordChanges changes;
    changes.note(9, RecordChange::inserted);
    changes.note(7, RecordChange::updated);
    changes.note(5, RecordChange::removed);
    changes.note(3, RecordChange::inserted); // no live download: not listed
    // Starting from 7, 5, 2: 9 goes on top, 7 is swapped for its new task in place, 5 drops out,
    // and 2 stays though no change mentions it.
    const DownloadSectionModel next = applyRecordChanges(shown, changes, *engine.manager);
    EXPECT_EQ(next.items, (std::vector<std::shared_ptr<DownloadTask>>{nine, newSeven, two}));
    const auto rows = diffDownloadRows(shown.rowKeys(), next.rowKeys());
    // The index counts in the new list: id 7 was row 0 in `shown` and is row 1 in `next`, below
    // the inserted 9.
    EXPECT_EQ(rows.reconfigured, (std::vector<std::size_t>{1}));
    EXPECT_NE(seven, newSeven);
}

TEST_F(DownloadsListTest, ClearAllCompletedRemovesOnlyCompletedDownloadsAndKeepsTheirFiles) {
    const auto first = add(1, DownloadStatus::completed);
    add(2, DownloadStatus::fail);
    add(3, DownloadStatus::completed);
    // A finishing download doesn't count as completed yet, so it has to survive the clearing along
    // with the failed one.
    add(4, DownloadStatus::finishing);
    test::writeFile(first->fileURL(), "done");
    clearAllCompleted(*engine.manager);
    EXPECT_EQ(registered(), (std::vector<std::int64_t>{2, 4}));
    EXPECT_TRUE(fs::exists(first->fileURL()));
    // The local pointer keeps the task alive after it has left the registry, so its cancelled
    // state can still be read.
    EXPECT_TRUE(first->isCancelled());
}

TEST_F(DownloadsListTest, ClearingADownloadKeepsItsFileClearAndDeleteRemovesIt) {
    const auto kept = add(1, DownloadStatus::completed);
    const auto deleted = add(2, DownloadStatus::completed);
    const auto missing = add(3, DownloadStatus::completed); // no file: deleting is a no-op
    test::writeFile(kept->fileURL(), "kept");
    test::writeFile(deleted->fileURL(), "gone");
    clearDownload(*kept, *engine.manager);
    clearAndDeleteFile(*deleted, *engine.manager);
    // The missing file must not stop the download from leaving the registry, which the empty check
    // below covers.
    clearAndDeleteFile(*missing, *engine.manager);
    EXPECT_TRUE(engine.manager->downloadTasks.empty());
    EXPECT_TRUE(fs::exists(kept->fileURL()));
    EXPECT_FALSE(fs::exists(deleted->fileURL()));
}

TEST_F(DownloadsListTest, RedownloadRestartsThenTriesAnInterstitial) {
    const auto task = add(1, DownloadStatus::completed);
    DisposeBag bag;
    std::vector<std::string> order;
    task->status
        .subscribe([&](const DownloadStatus& status) {
            // Other statuses are ignored, so the recorded order holds only the restart and the
            // hook, whatever else the task reports.
            if (status == DownloadStatus::connecting) {
                order.emplace_back("connecting");
            }
        })
        .disposed(bag);
    engine.manager->hooks.showInterstitialIfReady = [&] { order.emplace_back("interstitial"); };
    redownload(*task, *engine.manager);
    // The main loop isn't run in between, so both steps must have happened by the time
    // `redownload` returns.
    EXPECT_EQ(order, (std::vector<std::string>{"connecting", "interstitial"}));
}

TEST(DownloadListChangesTest, RowsAreInsertedAndRemovedByIdAndRowsThatStayAreNeverRebuilt) {
    // The integers only lend distinct addresses: a key pairs an id with the object behind it, and
    // the values are never looked at.
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    int replacement = 0;
    using Keys = std::vector<DownloadRowKey>;
    using Indices = std::vector<std::size_t>;

    // A new download on top, one gone from the middle.
    auto changes = diffDownloadRows(Keys{{3, &c}, {2, &b}, {1, &a}}, Keys{{4, &d}, {3, &c}, {1, &a}});
    EXPECT_FALSE(changes.reset);
    // Removed indices count in the old list, where id 2 was row 1; inserted ones count in the new
    // list, where id 4 is row 0.
    EXPECT_EQ(changes.removed, (Indices{1}));
    EXPECT_EQ(changes.inserted, (Indices{0}));
    EXPECT_TRUE(changes.reconfigured.empty());

    // Removals come highest index first, so they can be applied one after the other.
    changes = diffDownloadRows(Keys{{3, &c}, {2, &b}, {1, &a}}, Keys{{2, &b}});
    // Ids 3 and 1 go, at old rows 0 and 2. Taking row 0 first would shift id 1 to row 1 and make
    // index 2 wrong.
    EXPECT_EQ(changes.removed, (Indices{2, 0}));

    // Same rows: nothing to do, whatever the downloads' state did meanwhile.
    EXPECT_TRUE(diffDownloadRows(Keys{{2, &b}, {1, &a}}, Keys{{2, &b}, {1, &a}}).empty());

    // A new download that took the id of one that went away shows in the same row.
    changes = diffDownloadRows(Keys{{2, &b}, {1, &a}}, Keys{{2, &replacement}, {1, &a}});
    EXPECT_TRUE(changes.removed.empty());
    EXPECT_TRUE(changes.inserted.empty());
    // Id 2 stays in row 0 but its address differs, so the row is refreshed in place instead of
    // being removed and inserted.
    EXPECT_EQ(changes.reconfigured, (Indices{0}));

    // Rows that change their order, or repeated ids, start the list over.
    EXPECT_TRUE(diffDownloadRows(Keys{{2, &b}, {1, &a}}, Keys{{1, &a}, {2, &b}}).reset);
    // With id 1 twice, an id no longer points to one row, so no step-by-step change can be worked
    // out.
    EXPECT_TRUE(diffDownloadRows(Keys{}, Keys{{1, &a}, {1, &b}}).reset);
}

} // namespace
} // namespace vorn
