// Downloads saved to and restored from a real database file: the engine with fake
// sessions, the records in SQLite.
#include "core/downloads/DatabaseDownloadTaskStore.h"

#include "EngineTestSupport.h"
#include "core/downloads/DownloadEntryStore.h"
#include "core/downloads/DownloadPlan.h"
#include "core/downloads/DownloadSectionModel.h"
#include "core/downloads/PieceMerger.h"
#include "core/foundation/SafeFileName.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::EngineHarness;
using test::rangedAnswer;

// The plan of a 3000-byte file in three parts.
const PartPlan PLAN = planParts(3, 3000);

// A record of that file whose part k holds `held[k]` bytes in its first piece.
DownloadEntry threeParts(std::int64_t id, const std::string& name, const std::vector<std::int64_t>& held) {
    DownloadEntry record;
    record.id = id;
    record.url = "http://127.0.0.1:9/" + name;
    record.filename = name;
    record.savePath = "/" + name;
    record.chunks = 3;
    record.contentLength = 3000;
    record.creationToken = "token-" + std::to_string(id);
    for (std::size_t k = 0; k < 3; ++k) {
        RequestEntry part;
        part.progress = static_cast<float>(held[k]) / static_cast<float>(*PLAN.ranges[k].totalBytesExpected);
        part.bytesWritten = held[k];
        part.bytesOnDisk = held[k];
        part.requestId = static_cast<std::int64_t>(10 + k);
        part.setSessionType(k == 1 ? DownloadRequestSessionType::background : DownloadRequestSessionType::foreground);
        record.requests.push_back(part);
    }
    return record;
}

// What each part holds when all three are complete.
std::vector<std::int64_t> wholeParts() {
    std::vector<std::int64_t> held;
    for (const auto& range : PLAN.ranges) {
        held.push_back(*range.totalBytesExpected);
    }
    return held;
}

class DownloadRecordsTest : public testing::Test {
protected:
    void SetUp() override { DownloadTaskStore::install(std::make_shared<DatabaseDownloadTaskStore>(database)); }
    void TearDown() override {
        // Deletions of the downloads that the test leaves land before the file goes.
        for (const auto& [id, task] : manager.downloadTasks) {
            task->cancel();
        }
        manager.downloadTasks.clear();
        manager.waitUntilSavesWritten();
    }

    void writesLand() {
        bool landed = false;
        manager.whenSavesWritten([&] { landed = true; });
        ASSERT_TRUE(test::runUntil([&] { return landed; }));
    }
    std::int64_t count(const std::string& table) const {
        return database->read([&](Connection& connection) {
            auto statement = connection.prepare("SELECT COUNT(*) FROM " + table);
            return statement.next() ? statement.columnInt64(0) : -1;
        });
    }
    void editByHand(const std::string& sql) {
        database->write(RecordKind::downloadEntry, [&](Connection& connection) { connection.execute(sql); });
    }
    std::shared_ptr<DownloadTask> add(const std::string& name) {
        const auto id =
            manager.addDownload("http://127.0.0.1:9/" + name, std::nullopt, std::nullopt, false, false, std::nullopt);
        return engine.task(*id);
    }
    void restoreAndAttach() {
        manager.restoreDownloads();
        ASSERT_TRUE(test::runUntil([&] {
            return std::all_of(manager.downloadTasks.begin(), manager.downloadTasks.end(),
                               [](const auto& entry) { return entry.second->isReady; });
        }));
    }

    EngineHarness engine{EngineHarness::Options{true}};
    DownloadManager& manager = *engine.manager;
    // Inside the test's own HOME, which lives as long as the test process.
    DatabasePtr database = Database::open(Paths::applicationSupport() / "records.sqlite3");
    DownloadEntryStore records{database};
};

TEST_F(DownloadRecordsTest, StoredStatusesComeBackAsFarAsTheyCanGoOn) {
    struct Row {
        std::int64_t stored;
        DownloadStatus restored;
    };
    const std::vector<Row> rows = {
        {1, DownloadStatus::paused}, {2, DownloadStatus::paused}, {3, DownloadStatus::paused},
        {4, DownloadStatus::fail},   {5, DownloadStatus::paused}, {6, DownloadStatus::completed},
        {7, DownloadStatus::paused}, {0, DownloadStatus::paused}, {-1, DownloadStatus::paused},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto record = threeParts(static_cast<std::int64_t>(i + 1), "f" + std::to_string(i) + ".bin", {400, 400, 400});
        record.statusInternal = rows[i].stored;
        records.save(record);
    }

    manager.restoreDownloads();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("stored status " + std::to_string(rows[i].stored));
        const auto task = engine.task(static_cast<std::int64_t>(i + 1));
        ASSERT_TRUE(task);
        EXPECT_FALSE(task->isReady);
        EXPECT_EQ(task->status.value(), rows[i].restored);
        ASSERT_EQ(task->downloadRequests.size(), 3U);
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& part = *task->downloadRequests[k];
            EXPECT_EQ(part.status.value(), DownloadRequestStatus::new_);
            EXPECT_EQ(part.bytesWritten.value(), 400);
            EXPECT_EQ(part.bytesOnDisk.value(), 400);
            EXPECT_EQ(part.requestId, 10 + k);
            EXPECT_EQ(part.range(), PLAN.ranges[k]);
            // Part 1 looks for its transfer in the session it was leaving.
            EXPECT_EQ(part.sessionType,
                      k == 1 ? DownloadRequestSessionType::background : DownloadRequestSessionType::foreground);
        }
    }
    // Every restored download is saved at once with the status it came back with.
    writesLand();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto stored = records.first(static_cast<std::int64_t>(i + 1));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status(), rows[i].restored);
        EXPECT_EQ(stored->creationToken, "token-" + std::to_string(i + 1));
    }
    EXPECT_EQ(count("DownloadEntry"), static_cast<std::int64_t>(rows.size()));
    EXPECT_EQ(count("RequestEntry"), static_cast<std::int64_t>(rows.size() * 3));

    // Where the file system keeps extended attributes, the file is out of backups now.
    const auto probe = Paths::applicationSupport() / "probe";
    test::writeFile(probe, "x");
    if (Paths::excludeFromBackup(probe)) {
        EXPECT_TRUE(Paths::isExcludedFromBackup(database->file()));
    }
}

TEST_F(DownloadRecordsTest, SavingTwiceKeepsOneRecordWithOnePartRecordPerPart) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{3});
    auto task = add("twice.bin");
    engine.fakes.defaultSession->answerProbe(dynamic_cast<test::FakeSession::Task&>(*task->connectRequest),
                                             rangedAnswer(3000));
    ASSERT_EQ(task->downloadRequests.size(), 3U);
    task->downloadRequests[2]->bytesWritten.accept(123);
    task->save();
    task->save();
    writesLand();
    EXPECT_EQ(count("DownloadEntry"), 1);
    EXPECT_EQ(count("RequestEntry"), 3);
    EXPECT_EQ(records.first(task->id), task->makeEntry());
}

TEST_F(DownloadRecordsTest, ACancelledDownloadLeavesNoRecordAndSparesTheNextDownloadWithItsId) {
    auto cancelled = add("a.bin");
    const std::string oldToken = cancelled->creationToken;
    writesLand();
    ASSERT_EQ(count("DownloadEntry"), 1);

    manager.removeDownload(cancelled->id);
    // Nothing brings the record back once the download is cancelled.
    cancelled->save();
    writesLand();
    EXPECT_EQ(count("DownloadEntry"), 0);
    EXPECT_EQ(count("RequestEntry"), 0);

    auto next = add("b.bin");
    ASSERT_EQ(next->id, cancelled->id);
    ASSERT_NE(next->creationToken, oldToken);
    writesLand();
    // A deletion for the cancelled download that arrives late removes nothing of the new one.
    DownloadTaskStore::shared()->deleteEntry(cancelled->id, oldToken);
    const auto stored = records.all();
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].filename, "b.bin");
    EXPECT_EQ(stored[0].creationToken, next->creationToken);
}

TEST_F(DownloadRecordsTest, EightDownloadsSavingAtOnceAllLand) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{12});
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    for (int i = 0; i < 8; ++i) {
        tasks.push_back(add("d" + std::to_string(i) + ".bin"));
    }
    // Each download writes on its own queue: eight writers at once, many rounds.
    for (int round = 0; round < 25; ++round) {
        for (const auto& task : tasks) {
            task->downloadRequests[0]->bytesWritten.accept(round);
            task->save();
        }
    }
    writesLand();
    EXPECT_EQ(count("DownloadEntry"), 8);
    EXPECT_EQ(count("RequestEntry"), 8 * 12);
    for (const auto& task : tasks) {
        EXPECT_EQ(records.first(task->id), task->makeEntry());
    }
}

TEST_F(DownloadRecordsTest, AnObserverOnTheMainQueueSeesASaveMadeOnTheDownloadsQueue) {
    std::vector<DownloadEntry> seen;
    bool onMain = true;
    DisposeBag bag;
    records.observeAllByIdDescending(Queue::main())
        .subscribe([&](const std::vector<DownloadEntry>& all) {
            onMain = onMain && Queue::main()->isCurrent();
            seen = all;
        })
        .disposed(bag);
    auto task = add("seen.bin");
    task->pause();
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 1 && seen[0].status() == DownloadStatus::paused; }));
    EXPECT_TRUE(onMain);
}

TEST_F(DownloadRecordsTest, HandEditedRecordsComeBackWithThePlannedPartsAndNeverFail) {
    editByHand(R"SQL(
        INSERT INTO DownloadEntry (rowId, id, url, savePath, filename, chunks, statusInternal, contentLength)
        VALUES (1, 1, 'http://127.0.0.1:9/a', '/a', 'a', 4, 3, NULL),
               (2, 2, 'http://127.0.0.1:9/b', '/b', 'b', 3, 3, 3000),
               (3, 3, 'http://127.0.0.1:9/c', '/c', 'c', 2, 3, 2000),
               (4, 4, 'http://127.0.0.1:9/d', '/d', 'd', 'x', 'abc', -10),
               (5, 5, 'http://127.0.0.1:9/e', '/e', 'e', 2, 4, 2000),
               (6, 5, 'http://127.0.0.1:9/e2', '/e2', 'e2', 1, 6, NULL);
        INSERT INTO RequestEntry (downloadRowId, position, progress, bytesWritten, bytesOnDisk, requestId,
                                  subChunkIndex, sessionTypeInternal)
        VALUES (1, 0, 0.5, 50, 40, 7, 2, 0), (1, 1, 0.9, 90, 90, 8, 1, 1),
               (2, 0, 0.25, 250, 250, 1, 1, 1),
               (3, 0, 0.1, 100, 100, 1, 0, 1), (3, 1, 0.2, 200, 200, 2, 0, 1), (3, 2, 0.3, 300, 300, 3, 0, 1),
               (3, 3, 0.4, 400, 400, 4, 0, 1), (3, 4, 0.5, 500, 500, 5, 0, 1),
               (4, 0, 'half', -5, -7, -1, -2, 9),
               (99, 0, 0.5, 1, 1, 1, 1, 1);
    )SQL");
    restoreAndAttach();

    struct Row {
        std::int64_t id;
        DownloadStatus status;
        std::vector<std::int64_t> bytesWritten;
    };
    const std::vector<Row> rows = {
        // Four parts asked for, no length: one part, with the first part record.
        {1, DownloadStatus::paused, {50}},
        // Fewer part records than parts: the others keep their planned values.
        {2, DownloadStatus::paused, {250, 0, 0}},
        // More part records than parts: the extra records are ignored.
        {3, DownloadStatus::paused, {100, 200}},
        // Wrong types and negative sizes read as the defaults.
        {4, DownloadStatus::paused, {0}},
        // A later record with the same id replaces the earlier download.
        {5, DownloadStatus::completed, {0}},
    };
    ASSERT_EQ(manager.downloadTasks.size(), rows.size());
    for (const auto& row : rows) {
        SCOPED_TRACE("record " + std::to_string(row.id));
        const auto task = engine.task(row.id);
        ASSERT_TRUE(task);
        EXPECT_EQ(task->status.value(), row.status);
        EXPECT_EQ(task->bytesWritten.value(), row.bytesWritten);
        EXPECT_EQ(static_cast<std::size_t>(task->chunks.value()), row.bytesWritten.size());
    }
    const auto& first = *engine.task(1)->downloadRequests[0];
    EXPECT_EQ(first.bytesOnDisk.value(), 40);
    EXPECT_EQ(first.subIndex, 2);
    EXPECT_EQ(first.requestId, 7U);
    EXPECT_EQ(first.sessionType, DownloadRequestSessionType::background);
    EXPECT_EQ(engine.task(4)->downloadRequests[0]->sessionType, DownloadRequestSessionType::foreground);
    EXPECT_EQ(engine.task(5)->url, "http://127.0.0.1:9/e2");

    // The restored downloads rewrite their records whole; the id held twice is held once.
    writesLand();
    EXPECT_EQ(count("DownloadEntry"), 5);
    EXPECT_EQ(records.first(5)->filename, "e2");
    EXPECT_EQ(records.first(3)->requests.size(), 2U);
}

TEST_F(DownloadRecordsTest, DestinationsOutsideTheDownloadFolderComeBackFailedUnderASafeName) {
    const auto outside = fs::temp_directory_path() / ("vorn-outside-" + std::to_string(::getpid()));
    fs::create_directories(outside);
    fs::create_directories(Paths::documents());
    fs::create_symlink(outside, Paths::documents() / "link");
    struct Row {
        std::string filename;
        std::string savePath;
        bool kept;
    };
    const std::vector<Row> rows = {
        {"a.bin", "/../../outside.bin", false},
        {"../../x.bin", "/x.bin", false},
        {"", "", false},
        {"b.bin", "/", false},
        {"c.bin", "/..", false},
        {"d.bin", "/link/d.bin", false},
        {std::string("e\x01.bin"), "/e.bin", false},
        {"f.bin", "/Music/../f.bin", true},
        {"g.bin", "/Music/g.bin", true},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto record = threeParts(static_cast<std::int64_t>(i + 1), rows[i].filename, {0, 0, 0});
        record.savePath = rows[i].savePath;
        record.setStatus(DownloadStatus::paused);
        records.save(record);
    }
    manager.restoreDownloads();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("file name \"" + rows[i].filename + "\", save path \"" + rows[i].savePath + "\"");
        const auto task = engine.task(static_cast<std::int64_t>(i + 1));
        ASSERT_TRUE(task);
        EXPECT_EQ(task->status.value(), rows[i].kept ? DownloadStatus::paused : DownloadStatus::fail);
        EXPECT_EQ(task->savePath, rows[i].kept ? rows[i].savePath : "/" + safeFileName(rows[i].filename));
        EXPECT_EQ(task->fileName.value(), safeFileName(rows[i].filename));
        EXPECT_TRUE(isInsideFolder(Paths::documents(), task->fileURL()));
    }
    fs::remove_all(outside);
}

TEST_F(DownloadRecordsTest, AMergeCutOffByARelaunchGoesOnWithoutFetchingAgain) {
    const std::string content = test::noise(3000, 7);
    const auto destination = Paths::documents() / "m.bin";
    const auto workFile = mergeWorkFile(destination, "token-1");
    const auto piece = [](int part) { return Paths::caches() / ("1." + std::to_string(part) + ".0"); };
    const auto bytesOf = [&](int part) {
        const auto& range = PLAN.ranges[static_cast<std::size_t>(part)];
        return content.substr(static_cast<std::size_t>(*range.startByte),
                              static_cast<std::size_t>(*range.totalBytesExpected));
    };
    struct Row {
        std::string name;
        std::function<void()> leaveOnDisk;
        bool fetches;
    };
    const std::vector<Row> rows = {
        {"the work file holds the first part and some of the second",
         [&] {
             test::writeFile(workFile, bytesOf(0) + bytesOf(1).substr(0, 300));
             test::writeFile(piece(1), bytesOf(1));
             test::writeFile(piece(2), bytesOf(2));
         },
         false},
        {"the merged file was renamed into place", [&] { test::writeFile(destination, content); }, false},
        {"a file of another length lies at the destination", [&] { test::writeFile(destination, "other"); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EngineHarness relaunch{EngineHarness::Options{true}};
        DownloadTaskStore::install(std::make_shared<DatabaseDownloadTaskStore>(database));
        for (const auto& path : {destination, workFile, piece(0), piece(1), piece(2)}) {
            fs::remove(path);
        }
        auto record = threeParts(1, "m.bin", wholeParts());
        record.setStatus(DownloadStatus::finishing);
        records.save(record);
        row.leaveOnDisk();

        relaunch.manager->restoreDownloads();
        auto task = relaunch.task(1);
        ASSERT_EQ(task->status.value(), DownloadStatus::paused);
        ASSERT_TRUE(test::runUntil([&] { return task->isReady; }));
        task->connect();
        if (row.fetches) {
            EXPECT_EQ(task->status.value(), DownloadStatus::connecting);
            EXPECT_EQ(relaunch.fakes.defaultSession->tasks.size(), 1U);
        } else {
            ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
            EXPECT_EQ(test::readFile(destination), content);
            EXPECT_FALSE(fs::exists(workFile));
            EXPECT_FALSE(relaunch.fakes.defaultSession && !relaunch.fakes.defaultSession->tasks.empty());
        }
        task->cancel();
        relaunch.manager->downloadTasks.clear();
        relaunch.manager->waitUntilSavesWritten();
    }
}

TEST_F(DownloadRecordsTest, LeavingPausesEveryDownloadAndHasWrittenTheRecordsWhenItIsDone) {
    struct Row {
        std::string name;
        // A pause that never settles holds the leaving up until the deadline.
        bool stuckPause;
    };
    for (const auto& row : std::vector<Row>{{"pauses settle", false}, {"a pause never settles", true}}) {
        SCOPED_TRACE(row.name);
        EngineHarness relaunch{EngineHarness::Options{true}};
        DownloadTaskStore::install(std::make_shared<DatabaseDownloadTaskStore>(database));
        Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{3});
        auto& leaving = *relaunch.manager;
        const auto running =
            *leaving.addDownload("http://127.0.0.1:9/run.bin", std::nullopt, std::nullopt, false, false, std::nullopt);
        const auto connecting =
            *leaving.addDownload("http://127.0.0.1:9/wait.bin", std::nullopt, std::nullopt, false, false, std::nullopt);
        auto task = relaunch.task(running);
        relaunch.fakes.defaultSession->answerProbe(dynamic_cast<test::FakeSession::Task&>(*task->connectRequest),
                                                   rangedAnswer(3000));
        ASSERT_EQ(task->status.value(), DownloadStatus::active);
        if (row.stuckPause) {
            auto& stuck = *task->downloadRequests[0];
            stuck.status.accept(DownloadRequestStatus::paused);
            stuck.isPausing.set(true);
        }

        int calls = 0;
        const auto started = std::chrono::steady_clock::now();
        leaving.prepareToQuit(row.stuckPause ? std::chrono::milliseconds(300) : std::chrono::seconds(5),
                              [&] { ++calls; });
        ASSERT_TRUE(test::runUntil([&] { return calls > 0; }));
        const auto took = std::chrono::steady_clock::now() - started;
        // Settled pauses do not wait for the deadline; a stuck one holds the leaving up until it.
        EXPECT_EQ(took >= (row.stuckPause ? std::chrono::milliseconds(300) : std::chrono::seconds(5)), row.stuckPause);
        // Nothing more to wait for: the records are in the file when `done` runs.
        for (const auto id : {running, connecting}) {
            EXPECT_EQ(relaunch.task(id)->status.value(), DownloadStatus::paused);
            EXPECT_EQ(records.first(id), relaunch.task(id)->makeEntry());
        }
        for (const auto& part : task->downloadRequests) {
            EXPECT_EQ(part->status.value(), DownloadRequestStatus::paused);
        }
        test::mainLoop().runFor(std::chrono::milliseconds(400));
        EXPECT_EQ(calls, 1);
        for (const auto id : {running, connecting}) {
            relaunch.task(id)->cancel();
        }
        relaunch.manager->downloadTasks.clear();
        relaunch.manager->waitUntilSavesWritten();
    }
}

TEST_F(DownloadRecordsTest, ARestoreWritesNothingAndLeavingWritesOnlyTheChangedRecordsInOneTransaction) {
    for (const auto& [id, status] : std::vector<std::pair<std::int64_t, DownloadStatus>>{
             {1, DownloadStatus::completed}, {2, DownloadStatus::paused}, {3, DownloadStatus::fail}}) {
        auto record = threeParts(id, "file" + std::to_string(id) + ".bin", wholeParts());
        record.setStatus(status);
        records.save(record);
    }
    std::vector<RecordChanges> commits;
    std::mutex commitsMutex;
    auto listening = database->addChangeListener(RecordKind::downloadEntry, [&](RecordKinds, const ChangeSet& changes) {
        std::lock_guard lock(commitsMutex);
        commits.push_back(changes.of(RecordKind::downloadEntry));
    });
    const auto seen = [&] {
        std::lock_guard lock(commitsMutex);
        return commits;
    };

    restoreAndAttach();
    writesLand();
    EXPECT_TRUE(seen().empty()) << "the restore wrote records it had only read";

    manager.downloadTasks.at(2)->fileName.accept("renamed.bin");
    manager.downloadTasks.at(3)->fileName.accept("renamed too.bin");
    bool left = false;
    manager.prepareToQuit(std::chrono::seconds(5), [&] { left = true; });
    ASSERT_TRUE(test::runUntil([&] { return left; }));
    ASSERT_EQ(seen().size(), 1U) << "one transaction for everything that changed";
    EXPECT_EQ(seen().front().updated(), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(records.first(2)->filename, "renamed.bin");
    listening.dispose();
}

TEST_F(DownloadRecordsTest, ClearingAllCompletedDeletesTheirRecordsInOneTransaction) {
    for (const std::int64_t id : {1, 2, 3, 4}) {
        auto record = threeParts(id, "file" + std::to_string(id) + ".bin", wholeParts());
        record.setStatus(id == 3 ? DownloadStatus::paused : DownloadStatus::completed);
        records.save(record);
    }
    restoreAndAttach();
    std::atomic<int> commits{0};
    auto listening = database->addChangeListener(RecordKind::downloadEntry, [&](RecordKinds) { ++commits; });
    clearAllCompleted(manager);
    writesLand();
    EXPECT_EQ(commits.load(), 1);
    EXPECT_EQ(count("DownloadEntry"), 1);
    EXPECT_TRUE(records.first(3));
    EXPECT_EQ(manager.downloadTasks.size(), 1U);
    listening.dispose();
}

TEST_F(DownloadRecordsTest, RemovedDownloadsLeaveNoPiecesNorWorkFileAndTheirIdsWaitUntilTheFilesAreGone) {
    const auto piece = [](std::int64_t id, int part, int k) {
        return Paths::caches() / (std::to_string(id) + "." + std::to_string(part) + "." + std::to_string(k));
    };
    for (const std::int64_t id : {1, 2, 3}) {
        const std::string name = "r" + std::to_string(id) + ".bin";
        auto record = threeParts(id, name, {400, 400, 400});
        record.setStatus(DownloadStatus::paused);
        records.save(record);
        for (int part = 0; part < 3; ++part) {
            test::writeFile(piece(id, part, 0), std::string(400, 'x'));
        }
        test::writeFile(Paths::documents() / name, "kept");
    }
    restoreAndAttach();
    // Stored after the record was last written: past the counter.
    test::writeFile(piece(3, 2, 1), "late");
    const auto workFile = mergeWorkFile(Paths::documents() / "r3.bin", "token-3");
    test::writeFile(workFile, "merged so far");

    manager.removeDownloads({2, 3});
    EXPECT_EQ(manager.downloadTasks.size(), 1U);
    // Until the files are gone, a new download would share piece names with a removed one.
    EXPECT_EQ(manager.nextDownloadId(), 4);
    ASSERT_TRUE(test::runUntil([&] { return manager.nextDownloadId() == 2; }));
    writesLand();

    for (int part = 0; part < 3; ++part) {
        EXPECT_TRUE(fs::exists(piece(1, part, 0)));
        EXPECT_FALSE(fs::exists(piece(2, part, 0)));
        EXPECT_FALSE(fs::exists(piece(3, part, 0)));
    }
    EXPECT_FALSE(fs::exists(piece(3, 2, 1)));
    EXPECT_FALSE(fs::exists(workFile));
    for (const char* name : {"r1.bin", "r2.bin", "r3.bin"}) {
        EXPECT_EQ(test::readFile(Paths::documents() / name), "kept");
    }
    EXPECT_EQ(count("DownloadEntry"), 1);
}

} // namespace
} // namespace vorn
