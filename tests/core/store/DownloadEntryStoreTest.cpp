/*
 * Checks how downloads and their part records are stored, replaced, removed and observed. A
 * download is saved together with its parts as one unit, and removal asks for its creation token
 * as well as its id, because an id can be used again. Observers get either whole lists or, after a
 * first whole list, the ids that each round of commits inserted, updated or removed. The remaining
 * tests plant odd values with SQL and check that reading replaces them with defaults.
 */
#include "core/downloads/DownloadEntryStore.h"

#include "core/foundation/Uuid.h"
#include "tests/core/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <thread>
#include <vector>

namespace vorn {

// Readable failure messages.
void PrintTo(const RequestEntry& part, std::ostream* out) {
    *out << "{progress " << part.progress << ", written " << part.bytesWritten << ", on disk " << part.bytesOnDisk
         << ", request " << part.requestId << ", piece " << part.subChunkIndex << ", session "
         << part.sessionTypeInternal << "}";
}

// GoogleTest finds these functions through the namespace of the printed type, so they have to stay
// in vorn and outside the unnamed namespace. An absent optional prints as "(none)", which tells it
// apart from an empty text.
void PrintTo(const DownloadEntry& entry, std::ostream* out) {
    *out << "{id " << entry.id << ", " << entry.url << ", referer " << entry.referer.value_or("(none)") << ", agent "
         << entry.userAgent.value_or("(none)") << ", " << entry.savePath << ", " << entry.filename << ", chunks "
         << entry.chunks << ", background " << entry.backgroundOnly << ", status " << entry.statusInternal
         << ", length " << (entry.contentLength ? std::to_string(*entry.contentLength) : "(none)") << ", token "
         << entry.creationToken << ", etag " << entry.etag.value_or("(none)") << ", modified "
         << entry.lastModified.value_or("(none)") << ", parts [";
    for (const auto& part : entry.requests) {
        PrintTo(part, out);
    }
    *out << "]}";
}

namespace {

class DownloadEntryStoreTest : public testing::Test, protected test::DatabaseFixture {
protected:
    DownloadEntryStore store{database};

    // Gives nearly every field a value that differs from its default, so a column lost on the way
    // shows up in a comparison. The user agent stays absent. Each call makes a new creation token,
    // so two downloads with the same id are still told apart.
    static DownloadEntry download(std::int64_t id, std::size_t parts) {
        DownloadEntry entry;
        entry.id = id;
        entry.url = "http://files.test/big.iso";
        entry.referer = "http://files.test/";
        entry.savePath = "/Movies/big.iso";
        entry.filename = "big.iso";
        entry.chunks = static_cast<std::int64_t>(parts);
        entry.backgroundOnly = true;
        entry.setStatus(DownloadStatus::paused);
        // More than a signed 32-bit number can hold (2,147,483,647), so a narrowed column or
        // variable would be noticed.
        entry.contentLength = 3'000'000'000;
        entry.creationToken = makeUuidString();
        entry.etag = "\"5f2b-" + std::to_string(id) + "\"";
        entry.lastModified = "Sun, 06 Nov 1994 08:49:37 GMT";
        for (std::size_t index = 0; index < parts; ++index) {
            RequestEntry part;
            // Quarters are exact in a float, so they compare equal after being stored. With more
            // than five parts the value passes 1.0, and reading limits progress to the range 0 to
            // 1, so larger downloads can't be compared whole.
            part.progress = 0.25F * static_cast<float>(index);
            part.bytesWritten = 1000 * static_cast<std::int64_t>(index + 1);
            // Ten less than the bytes written, so that mixing up the two columns would be noticed.
            part.bytesOnDisk = part.bytesWritten - 10;
            part.requestId = 40 + static_cast<std::int64_t>(index);
            part.subChunkIndex = static_cast<std::int64_t>(index);
            part.setSessionType(index == 0 ? DownloadRequestSessionType::background
                                           : DownloadRequestSessionType::foreground);
            entry.requests.push_back(part);
        }
        return entry;
    }

    // Counts the parts of all downloads together, so parts left behind by a replaced or removed
    // download are found too.
    std::int64_t partRecords() const { return selectNumber("SELECT count(*) FROM RequestEntry"); }
};

TEST_F(DownloadEntryStoreTest, RecordSurvivesAReopenWithEveryField) {
    const DownloadEntry first = download(3, 3);
    DownloadEntry second = download(9, 1);
    // The second record leaves its optional fields out, to check that absent values come back
    // absent and not as empty text or 0.
    second.referer.reset();
    second.contentLength.reset();
    second.backgroundOnly = false;
    second.etag.reset();
    DownloadEntry third = download(7, 2); // fewer part records than parts
    third.requests.clear();
    // The one record with a user agent, since the helper does not set it.
    third.userAgent = "Agent/1.0";
    store.save(first);
    store.save(second);
    store.save(third);

    database.reset();
    database = Database::open(file);
    DownloadEntryStore reopened(database);
    // The ids were saved as 3, 9, 7 and come back in that order: the list follows the order of
    // first saving, not the id.
    EXPECT_EQ(reopened.all(), (std::vector<DownloadEntry>{first, second, third}));
    EXPECT_EQ(reopened.first(9), second);
    EXPECT_FALSE(reopened.first(4));
}

TEST_F(DownloadEntryStoreTest, SavingAgainRewritesTheRecordAndReplacesItsParts) {
    DownloadEntry entry = download(5, 3);
    store.save(entry);
    entry.setStatus(DownloadStatus::completed);
    // Three parts become two. If saving only added or overwrote parts, the third would stay
    // behind.
    entry.requests.pop_back();
    entry.requests[0].bytesWritten = 777;
    store.save(entry);
    // Saving an unchanged record again must neither duplicate it nor add to its parts.
    store.save(entry);

    EXPECT_EQ(store.all(), std::vector<DownloadEntry>{entry});
    EXPECT_EQ(partRecords(), 2);
}

TEST_F(DownloadEntryStoreTest, RemoveTakesThePartRecordsWithItAndFindsNothingTheSecondTime) {
    const DownloadEntry kept = download(1, 2);
    const DownloadEntry removed = download(2, 4);
    store.save(kept);
    store.save(removed);

    EXPECT_TRUE(store.remove(removed.id, removed.creationToken));
    EXPECT_FALSE(store.remove(removed.id, removed.creationToken));
    EXPECT_EQ(store.all(), std::vector<DownloadEntry>{kept});
    // Of the six parts saved, the four of the removed download are gone and the two of the other
    // remain.
    EXPECT_EQ(partRecords(), 2);
}

TEST_F(DownloadEntryStoreTest, LateRemovalForACancelledDownloadSparesTheNewDownloadWithItsId) {
    const DownloadEntry cancelled = download(8, 2);
    store.save(cancelled);
    // A new download takes id 8 before the cancelled one's removal has run.
    DownloadEntry successor = download(8, 1);
    // Both downloads have id 8, but the helper gave the second its own token.
    successor.url = "http://files.test/other.zip";
    store.save(successor);
    EXPECT_EQ(store.all(), std::vector<DownloadEntry>{successor});
    // The successor took over the record: its single part is there, and the two of the cancelled
    // download are not.
    EXPECT_EQ(partRecords(), 1);

    // The id matches but the token is the old one, so nothing is removed. Going by id alone, the
    // late removal would delete the new download.
    EXPECT_FALSE(store.remove(cancelled.id, cancelled.creationToken));
    EXPECT_EQ(store.all(), std::vector<DownloadEntry>{successor});
}

TEST_F(DownloadEntryStoreTest, EightThreadsSavingAtOnceAllLand) {
    constexpr int THREADS = 8;
    constexpr int SAVES = 40;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < THREADS; ++thread) {
        threads.emplace_back([this, thread] {
            // Each thread writes a record of its own, with ids 1 to 8, so the threads compete for
            // the database and not for a row.
            DownloadEntry entry = download(thread + 1, 12);
            for (int save = 0; save < SAVES; ++save) {
                entry.requests[0].bytesWritten = save;
                store.save(entry);
                EXPECT_TRUE(store.first(entry.id)); // reads alongside the writes
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto all = store.all();
    ASSERT_EQ(all.size(), static_cast<std::size_t>(THREADS));
    for (const auto& entry : all) {
        EXPECT_EQ(entry.requests.size(), 12U);
        // Each thread's last save wrote 39, so any other number would mean a lost or reordered
        // save.
        EXPECT_EQ(entry.requests[0].bytesWritten, SAVES - 1);
    }
    // Exactly 8 * 12 = 96 parts. More would mean that a save had left old parts behind, fewer that
    // parts were lost.
    EXPECT_EQ(partRecords(), THREADS * 12);
}

TEST_F(DownloadEntryStoreTest, ObservedListIsSortedByIdDescendingAndFollowsWritesFromOtherThreads) {
    std::vector<std::vector<std::int64_t>> deliveries;
    // The handler must run on the main queue even when the write came from another thread, which
    // is checked at every delivery.
    auto subscription = store.observeAllByIdDescending(Queue::main()).subscribe([&](const auto& entries) {
        EXPECT_TRUE(Queue::main()->isCurrent());
        std::vector<std::int64_t> ids;
        for (const auto& entry : entries) {
            ids.push_back(entry.id);
        }
        deliveries.push_back(ids);
    });
    // The first result is there before subscribe returned.
    ASSERT_EQ(deliveries, (std::vector<std::vector<std::int64_t>>{{}}));

    std::thread writer([this] {
        // Saved in neither rising nor falling order, so that 9, 7, 3 can only come from sorting.
        store.save(download(3, 1));
        store.save(download(9, 1));
        store.save(download(7, 1));
    });
    writer.join();
    // Lists in between may or may not be delivered, so the wait is for the last one.
    ASSERT_TRUE(test::runUntil([&] { return deliveries.back() == std::vector<std::int64_t>{9, 7, 3}; }));

    subscription.dispose();
    const auto seen = deliveries.size();
    store.save(download(11, 1));
    // The loop runs on for a while, so that a delivery still on its way after the disposal would
    // show.
    test::mainLoop().runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(deliveries.size(), seen);
}

TEST_F(DownloadEntryStoreTest, SubscribingOffTheQueueDeliversTheFirstResultOnTheQueue) {
    store.save(download(4, 1));
    std::vector<std::size_t> sizes;
    // Declared outside the thread, so that the subscription outlives the thread that makes it.
    Disposable subscription;
    std::thread subscriber([&] {
        subscription = store.observeAllByIdDescending(Queue::main()).subscribe([&](const auto& entries) {
            EXPECT_TRUE(Queue::main()->isCurrent());
            sizes.push_back(entries.size());
        });
    });
    subscriber.join();
    // The main loop has not run since the subscription, so nothing can have been delivered yet: a
    // subscriber on another thread gets its first result through the queue.
    EXPECT_TRUE(sizes.empty());
    ASSERT_TRUE(test::runUntil([&] { return !sizes.empty(); }));
    EXPECT_EQ(sizes.front(), 1U);
    subscription.dispose();
}

TEST_F(DownloadEntryStoreTest, ObservedIdsComeWholeOnceThenAsWhatEachCommitChanged) {
    const auto kept = download(2, 1);
    const auto removed = download(5, 1);
    store.save(kept);
    store.save(removed);
    std::vector<QueryChanges<std::vector<std::int64_t>>> deliveries;
    auto subscription = store.observeIdsByIdDescending(Queue::main()).subscribe([&](const auto& change) {
        deliveries.push_back(change);
    });
    // The whole list comes on the next turn of the queue, not inside subscribe.
    EXPECT_TRUE(deliveries.empty());
    ASSERT_TRUE(test::runUntil([&] { return !deliveries.empty(); }));
    ASSERT_EQ(deliveries.front().all, (std::vector<std::int64_t>{5, 2}));

    // A burst in one transaction is one delivery, naming each id by what it amounts to.
    auto changed = kept;
    // Id 2 already exists, so within the batch it counts as updated while 9 and 7 count as
    // inserted.
    changed.setStatus(DownloadStatus::completed);
    store.saveAll({download(9, 2), changed, download(7, 1)});
    // Of the three pairs only the first matches in both id and token. The wrong token for id 5 and
    // the unknown id 40 are passed over without failing, so the result is 1.
    EXPECT_EQ(store.removeAll({{5, removed.creationToken}, {5, "another download's token"}, {40, "none"}}), 1U);
    // Two in all: the first whole list and one delivery for both commits. They are joined because
    // the main loop did not run between them.
    ASSERT_TRUE(test::runUntil([&] { return deliveries.size() == 2; }));
    test::mainLoop().runFor(std::chrono::milliseconds(20));
    ASSERT_EQ(deliveries.size(), 2U) << "the two commits were answered by one delivery";
    const RecordChanges& changes = deliveries.back().changes;
    // A delivery that names changes carries no whole list; the receiver applies the ids to the
    // list it has.
    EXPECT_FALSE(deliveries.back().all);
    // The ids come in rising order, although they were saved as 9, 2, 7 and the observed list is
    // falling.
    EXPECT_EQ(changes.inserted(), (std::vector<std::int64_t>{7, 9}));
    EXPECT_EQ(changes.updated(), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(changes.removed(), (std::vector<std::int64_t>{5}));

    // A write that does not say what it changed makes the observer read everything again.
    editByHand("DELETE FROM DownloadEntry WHERE id = 9");
    ASSERT_TRUE(test::runUntil([&] { return deliveries.size() == 3; }));
    // The whole list again, without 9, which replaces whatever the receiver had put together.
    EXPECT_EQ(deliveries.back().all, (std::vector<std::int64_t>{7, 2}));
    subscription.dispose();
}

// Merges two sets of changes for one key, the earlier first. Inserted then updated is still
// inserted, as the observer has not seen the key before. Inserted then removed stays as a removal
// and is not dropped. Removed then inserted is an update, because the key was there before and is
// there again.
TEST(RecordChangesTest, EachKeyEndsAsWhatItsChangesAmountTo) {
    struct Case {
        std::vector<RecordChange> steps;
        RecordChange result;
    };
    const std::vector<Case> cases = {
        {.steps = {RecordChange::inserted, RecordChange::updated}, .result = RecordChange::inserted},
        {.steps = {RecordChange::updated, RecordChange::removed}, .result = RecordChange::removed},
        {.steps = {RecordChange::inserted, RecordChange::removed}, .result = RecordChange::removed},
        {.steps = {RecordChange::removed, RecordChange::inserted}, .result = RecordChange::updated},
        {.steps = {RecordChange::updated, RecordChange::updated}, .result = RecordChange::updated},
    };
    for (const Case& each : cases) {
        RecordChanges first;
        first.note(1, each.steps.front());
        RecordChanges later;
        later.note(1, each.steps.back());
        // The order matters: the later set is merged into the earlier one, and the other way round
        // a removal followed by an insertion would come out as a removal.
        first.merge(later);
        EXPECT_EQ(first.byKey().at(1), each.result);
    }
}

TEST(DownloadEntryTest, StoredEnumerationsOutsideTheirRangeReadAsTheDefaults) {
    // The stored numbers 1 to 6 stand for the six states. Those just outside, 0 and 7, and the
    // negative one read as active.
    const std::vector<std::pair<std::int64_t, DownloadStatus>> statuses = {
        {1, DownloadStatus::active}, {2, DownloadStatus::connecting}, {3, DownloadStatus::paused},
        {4, DownloadStatus::fail},   {5, DownloadStatus::finishing},  {6, DownloadStatus::completed},
        {0, DownloadStatus::active}, {7, DownloadStatus::active},     {-1, DownloadStatus::active},
    };
    for (const auto& [stored, expected] : statuses) {
        DownloadEntry entry;
        entry.statusInternal = stored;
        EXPECT_EQ(entry.status(), expected) << stored;
    }
    // Only 0 reads as background; the other values tried, known or not, read as foreground.
    const std::vector<std::pair<std::int64_t, DownloadRequestSessionType>> sessions = {
        {0, DownloadRequestSessionType::background},
        {1, DownloadRequestSessionType::foreground},
        {2, DownloadRequestSessionType::foreground},
        {-1, DownloadRequestSessionType::foreground},
    };
    for (const auto& [stored, expected] : sessions) {
        RequestEntry part;
        part.sessionTypeInternal = stored;
        EXPECT_EQ(part.sessionType(), expected) << stored;
    }
    // A record built without any values must agree with what unreadable columns fall back to in
    // the test below.
    const DownloadEntry fresh;
    EXPECT_EQ(fresh.id, 1);
    EXPECT_EQ(fresh.chunks, 1);
    EXPECT_EQ(fresh.status(), DownloadStatus::active);
    EXPECT_EQ(RequestEntry().sessionType(), DownloadRequestSessionType::foreground);
}

// The stored rows are left as they are and the defaults are applied while reading, so one bad
// column costs neither the rest of its record nor the other records.
TEST_F(DownloadEntryStoreTest, RecordsEditedByHandReadAsTheirDefaultsAndNeverFail) {
    // Columns of the wrong type, NULLs, negative sizes, values outside their range,
    // more and fewer part records than chunks, and part records whose download is gone.
    editByHand(R"SQL(
        INSERT INTO DownloadEntry (rowId, id, url, referer, userAgent, savePath, filename, chunks, backgroundOnly,
                                   statusInternal, contentLength, creationToken)
        VALUES (1, 'eleven', NULL, 42, X'00FF', NULL, 'f.bin', 'abc', 'yes', 99, -5, NULL),
               (2, 2, 'http://a.test/x', NULL, NULL, '/x', 'x', -3, 1, 6, 'long', 'T'),
               (3, 3, 'http://a.test/y', NULL, NULL, '/y', 'y', 13, 0, 2.5, 100, 'U'),
               (4, 4, 'http://a.test/z', NULL, NULL, '/z', 'z', 4, 0, 3, NULL, 'V');
        INSERT INTO RequestEntry (downloadRowId, position, progress, bytesWritten, bytesOnDisk, requestId,
                                  subChunkIndex, sessionTypeInternal)
        VALUES (2, 0, 'half', -10, 'many', NULL, -2, 7),
               (2, 1, 5.0, 10, 10, 1, 1, 0),
               (2, 2, -1.0, 20, 20, 2, 2, 'bg'),
               (3, 5, 0.5, 1, 1, 1, 1, 1),
               (99, 0, 0.5, 1, 1, 1, 1, 1);
    )SQL");

    const auto all = store.all();
    // All four rows come back, and the part record that points to row 99 does not add a fifth.
    ASSERT_EQ(all.size(), 4U);

    // The id 'eleven' reads as the default 1, 'abc' as one chunk, 'yes' as false and a negative
    // length as unknown.
    const DownloadEntry& wrongTypes = all[0];
    EXPECT_EQ(wrongTypes.id, 1);
    EXPECT_EQ(wrongTypes.url, "");
    EXPECT_EQ(wrongTypes.referer, "42"); // a number in a text column is kept as its text
    EXPECT_EQ(wrongTypes.userAgent, std::nullopt);
    EXPECT_EQ(wrongTypes.savePath, "");
    EXPECT_EQ(wrongTypes.chunks, 1);
    EXPECT_FALSE(wrongTypes.backgroundOnly);
    // The stored number is kept as it was found; only status() turns 99 into active. Saving the
    // record again therefore does not have to change it.
    EXPECT_EQ(wrongTypes.statusInternal, 99);
    EXPECT_EQ(wrongTypes.status(), DownloadStatus::active);
    EXPECT_EQ(wrongTypes.contentLength, std::nullopt);
    EXPECT_EQ(wrongTypes.creationToken, "");
    EXPECT_TRUE(wrongTypes.requests.empty());

    // A negative chunk count reads as 1, and the three part records are all kept even though they
    // outnumber it.
    const DownloadEntry& moreParts = all[1];
    EXPECT_EQ(moreParts.chunks, 1);
    EXPECT_TRUE(moreParts.backgroundOnly);
    EXPECT_EQ(moreParts.status(), DownloadStatus::completed);
    EXPECT_EQ(moreParts.contentLength, std::nullopt);
    ASSERT_EQ(moreParts.requests.size(), 3U);
    // Every column of this part falls back to its default except the session type, where 7 is a
    // whole number and is kept.
    EXPECT_EQ(moreParts.requests[0], RequestEntry{.sessionTypeInternal = 7});
    EXPECT_EQ(moreParts.requests[0].sessionType(), DownloadRequestSessionType::foreground);
    // Progress is limited, not reset: 5.0 becomes 1 here, and -1.0 becomes 0 in the next part.
    EXPECT_EQ(moreParts.requests[1].progress, 1.0F);
    EXPECT_EQ(moreParts.requests[1].sessionType(), DownloadRequestSessionType::background);
    EXPECT_EQ(moreParts.requests[2].progress, 0.0F);
    // The text 'bg' is no number, so it reads as 1, which is foreground.
    EXPECT_EQ(moreParts.requests[2].sessionTypeInternal, 1);

    // A count of 13 is above the accepted range and reads as 1, while the 4 of the next record is
    // kept.
    EXPECT_EQ(all[2].chunks, 1);
    // The fraction 2.5 is not cut down to 2 but falls back to 1.
    EXPECT_EQ(all[2].statusInternal, 1);
    // The part sits at position 5 with none before it, and still reads as the first and only part.
    EXPECT_EQ(all[2].requests.size(), 1U);
    EXPECT_EQ(all[3].chunks, 4);
    EXPECT_TRUE(all[3].requests.empty());

    // The edited records can be saved over and removed like any other.
    DownloadEntry rewritten = all[3];
    // Adds four default parts, so that the count of parts agrees with the four chunks.
    rewritten.requests.resize(4);
    store.save(rewritten);
    EXPECT_EQ(store.first(4), rewritten);
    // The token was written by hand too, and a removal matches it like one made by the program.
    EXPECT_TRUE(store.remove(2, "T"));
    EXPECT_EQ(store.all().size(), 3U);
}

} // namespace
} // namespace vorn
