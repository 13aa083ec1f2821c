#include "core/downloads/DownloadSectionModel.h"

#include "core/downloads/DownloadListChanges.h"
#include "core/foundation/Relay.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace vorn {
namespace {

struct FakeTask {
    explicit FakeTask(std::int64_t taskId, DownloadStatus initial = DownloadStatus::active)
        : id(taskId), status(initial) {}
    std::int64_t id;
    Relay<DownloadStatus> status;
};

struct FakeManager {
    std::map<std::int64_t, std::shared_ptr<FakeTask>> downloadTasks;
    std::vector<std::int64_t> removed;

    void add(std::int64_t id, DownloadStatus status) { downloadTasks[id] = std::make_shared<FakeTask>(id, status); }
    void removeDownload(std::int64_t id) {
        removed.push_back(id);
        downloadTasks.erase(id);
    }
};

std::vector<DownloadEntry> records(std::vector<std::int64_t> ids) {
    std::vector<DownloadEntry> result;
    for (const auto id : ids) {
        DownloadEntry entry;
        entry.id = id;
        result.push_back(entry);
    }
    return result;
}

std::vector<std::int64_t> ids(const DownloadSection<FakeTask>& section) {
    std::vector<std::int64_t> result;
    for (const auto& task : section.items) {
        result.push_back(task->id);
    }
    return result;
}

TEST(DownloadSectionModelTest, SectionKeepsTheRecordsOrderAndSkipsRecordsWithoutALiveDownload) {
    FakeManager manager;
    manager.add(7, DownloadStatus::active);
    manager.add(5, DownloadStatus::completed);
    manager.add(2, DownloadStatus::paused);
    // Record 6 has no live download; download 9 has no record yet.
    manager.add(9, DownloadStatus::connecting);
    EXPECT_EQ(ids(makeSections(records({7, 6, 5, 2}), manager.downloadTasks)), (std::vector<std::int64_t>{7, 5, 2}));
    EXPECT_TRUE(makeSections(records({}), manager.downloadTasks).items.empty());
    EXPECT_EQ(DownloadSection<FakeTask>::identity, "");
}

TEST(DownloadSectionModelTest, ClearAllCompletedRemovesOnlyCompletedDownloads) {
    FakeManager manager;
    manager.add(1, DownloadStatus::completed);
    manager.add(2, DownloadStatus::fail);
    manager.add(3, DownloadStatus::completed);
    manager.add(4, DownloadStatus::finishing);
    clearAllCompleted(manager);
    EXPECT_EQ(manager.removed, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(manager.downloadTasks.size(), 2U);
}

TEST(DownloadSectionModelTest, RowChangesInsertAndRemoveByIdAndNeverRebuildRowsThatStay) {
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
    EXPECT_EQ(changes.removed, (Indices{1}));
    EXPECT_EQ(changes.inserted, (Indices{0}));
    EXPECT_TRUE(changes.reconfigured.empty());

    // Removals come highest index first, so they can be applied one after the other.
    changes = diffDownloadRows(Keys{{3, &c}, {2, &b}, {1, &a}}, Keys{{2, &b}});
    EXPECT_EQ(changes.removed, (Indices{2, 0}));

    // Same rows: nothing to do, even when the tasks' state changed meanwhile.
    EXPECT_TRUE(diffDownloadRows(Keys{{2, &b}, {1, &a}}, Keys{{2, &b}, {1, &a}}).empty());

    // A new download that took the id of one that went away shows in the same row.
    changes = diffDownloadRows(Keys{{2, &b}, {1, &a}}, Keys{{2, &replacement}, {1, &a}});
    EXPECT_TRUE(changes.removed.empty());
    EXPECT_TRUE(changes.inserted.empty());
    EXPECT_EQ(changes.reconfigured, (Indices{0}));

    // Rows that change their order, or repeated ids, start the list over.
    EXPECT_TRUE(diffDownloadRows(Keys{{2, &b}, {1, &a}}, Keys{{1, &a}, {2, &b}}).reset);
    EXPECT_TRUE(diffDownloadRows(Keys{}, Keys{{1, &a}, {1, &b}}).reset);
}

} // namespace
} // namespace vorn
