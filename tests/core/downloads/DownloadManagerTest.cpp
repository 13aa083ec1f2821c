/*
 * Drives a DownloadManager over fake network sessions, so a test decides when a probe is answered,
 * when a transfer reports bytes and when its file arrives. Adding a text ends in an alert or in a
 * task with a connect request; a good answer to that probe plans the parts and starts their
 * transfers. Delegate calls made with a transfer must then find their way back to its part.
 * Pauses, session moves and record writes end later on the main loop, so the tests run the loop
 * before they check such results.
 */
#include "core/downloads/DownloadManager.h"

#include "core/foundation/SafeFileName.h"

#include "EngineTestSupport.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::EngineHarness;
using test::rangedAnswer;

class DownloadManagerTest : public testing::Test {
protected:
    EngineHarness engine{EngineHarness::Options{true}};
    // Bound to the manager inside `engine`, so it has to stay declared after it: members are
    // initialised in order of declaration.
    DownloadManager& manager = *engine.manager;

    std::optional<std::int64_t> add(const std::string& text, std::optional<std::string> name = std::nullopt) {
        return manager.addDownload(text, std::nullopt, std::move(name), false, false, std::nullopt);
    }
    // The probe of the download's current connect request.
    test::FakeSession::Task& probeOf(const DownloadTask& task) {
        // Connecting again replaces the request, so call this anew after each connect. The cast
        // throws std::bad_cast if the request is not a fake one.
        return dynamic_cast<test::FakeSession::Task&>(*task.connectRequest);
    }
    // Adds a download and answers its probe at once with a file of `length` bytes that can be
    // fetched in ranges. On return the parts are planned and their transfers exist; with the
    // default settings 6000 bytes give six parts.
    std::shared_ptr<DownloadTask> startedWithParts(const std::string& name, std::int64_t length) {
        const auto id = add("http://127.0.0.1:9/" + name);
        auto task = engine.task(*id);
        engine.fakes.defaultSession->answerProbe(probeOf(*task), rangedAnswer(length));
        return task;
    }
};

TEST_F(DownloadManagerTest, TypedTextEndsInADownloadOrAnAlert) {
    struct Row {
        std::string text;
        std::optional<std::string> startedUrl; // none: an alert
        std::string alertTitle;
    };
    const std::vector<Row> rows = {
        {"127.0.0.1:9/files/a.zip", "http://127.0.0.1:9/files/a.zip", ""},
        {"localhost:9/files/b.zip", "http://localhost:9/files/b.zip", ""},
        // Another scheme is refused, never given "http://" in front of it.
        {"ftp://127.0.0.1:9/f.bin", std::nullopt, "Error"},
        {"file:///tmp/f.bin", std::nullopt, "Error"},
        {"mailto:someone@127.0.0.1", std::nullopt, "Error"},
        {"javascript:alert(1)", std::nullopt, "Error"},
        {"http://127.0.0.1:9", std::nullopt, "Error"},
        {"http://127.0.0.1:9/", std::nullopt, "Error"},
        {"http://127.0.0.1:9///", std::nullopt, "Error"},
        {"/", std::nullopt, "Error"},
        {"", std::nullopt, "Error"},
        {"two words", std::nullopt, "Error"},
        {"https://www.youtube.com/watch?v=1", std::nullopt, "Cannot Download"},
        {"youtu.be/abc", std::nullopt, "Cannot Download"},
        {"http://notyoutube.com/a.mp4", std::nullopt, "Cannot Download"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Alerts pile up over the rows, so each row compares with the count just before it.
        const auto before = engine.alerts->alerts().size();
        const auto id = add(row.text);
        ASSERT_EQ(id.has_value(), row.startedUrl.has_value());
        if (id) {
            EXPECT_EQ(engine.task(*id)->url, *row.startedUrl);
        } else {
            ASSERT_EQ(engine.alerts->alerts().size(), before + 1);
            const auto alert = engine.alerts->alerts().back();
            EXPECT_EQ(alert.title, row.alertTitle);
            EXPECT_EQ(alert.appearance, AlertAppearance::dark);
            ASSERT_EQ(alert.actions.size(), 1U);
            EXPECT_EQ(alert.actions[0].title, "OK");
        }
    }
    // The three "Cannot Download" rows report an event; the "Error" rows do not.
    const auto refused = engine.analytics->events("Added Restricted Content");
    ASSERT_EQ(refused.size(), 3U);
    EXPECT_EQ(refused[0].properties["host"], "youtube.com");
    // The match is on the end of the host name, so "notyoutube.com" is refused as well.
    EXPECT_EQ(refused[2].properties["host"], "notyoutube.com");
}

TEST_F(DownloadManagerTest, JunkNeverCrashes) {
    // URL delimiters, a '%' that no two hex digits follow, control characters and the byte 0xff,
    // which never occurs in valid UTF-8. The 19 characters repeat until the text is 10240 long.
    constexpr std::string_view alphabet = " azAZ09/:.%?#@[]\x01\x7f\xff";
    std::string junk;
    for (std::size_t i = 0; i < 10240; ++i) {
        junk.push_back(alphabet[i % alphabet.size()]);
    }
    for (const auto& text : {junk, std::string(10240, 'a'), "http://" + std::string(10240, '/'), "%" + junk}) {
        const auto before = engine.alerts->alerts().size();
        const auto id = add(text);
        // Either outcome will do, but not silence: a text that starts no download has to raise
        // exactly one alert.
        EXPECT_TRUE(id.has_value() || engine.alerts->alerts().size() == before + 1);
        if (id) {
            EXPECT_TRUE(isInsideFolder(Paths::documents(), engine.task(*id)->fileURL()));
        }
    }
}

TEST_F(DownloadManagerTest, NamesFromUrlsStayInsideTheDownloadFolder) {
    // The ".." in the setting is dropped, not followed: the folder becomes Music/Live, not Live.
    Settings::shared().set(SettingsKey::downloadFolder, std::vector<std::string>{"Music", "..", "Live"});
    // Names are cleaned after percent-decoding. "..%2F..%2Fetc%2Fpasswd" becomes
    // "../../etc/passwd" and loses its slashes, which leaves "....etcpasswd". "%2E%2E" is just
    // "..", no usable name, so "file" takes its place.
    for (const auto& [text, name] : std::vector<std::pair<std::string, std::string>>{
             {"http://127.0.0.1:9/%2E%2E", "file"},
             {"http://127.0.0.1:9/a/%2E", "file(1)"}, // the first download holds "file"
             {"http://127.0.0.1:9/x/..%2F..%2Fetc%2Fpasswd", "....etcpasswd"},
             {"http://127.0.0.1:9/x/a%00b.zip", "a_b.zip"}}) {
        const auto id = add(text);
        ASSERT_TRUE(id) << text;
        const auto task = engine.task(*id);
        EXPECT_EQ(task->fileName.value(), name);
        EXPECT_EQ(task->fileURL(), Paths::documents() / "Music" / "Live" / name);
        // savePath is written relative to the documents folder, with a leading slash.
        EXPECT_EQ(task->savePath, "/Music/Live/" + name);
    }
    // A name handed in by the caller is cleaned like one taken from a URL.
    const auto id = add("http://127.0.0.1:9/x", "a/b.zip");
    EXPECT_EQ(engine.task(*id)->fileName.value(), "ab.zip");
}

TEST_F(DownloadManagerTest, TakenNamesGetACounter) {
    test::writeFile(Paths::documents() / "song.mp3", "x");
    test::writeFile(Paths::documents() / "archive.tar.gz", "x");
    test::writeFile(Paths::documents() / "README", "x");
    const auto name = [&](const std::string& text) { return engine.task(*add(text))->fileName.value(); };
    EXPECT_EQ(name("http://127.0.0.1:9/song.mp3"), "song(1).mp3");
    test::writeFile(Paths::documents() / "song(1).mp3", "x");
    // The running download and the file both hold song(1).mp3.
    EXPECT_EQ(name("http://127.0.0.1:9/song.mp3"), "song(2).mp3");
    // The counter goes in front of the last extension alone: "archive.tar" and ".gz" give
    // "archive.tar(1).gz".
    EXPECT_EQ(name("http://127.0.0.1:9/archive.tar.gz"), "archive.tar(1).gz");
    EXPECT_EQ(name("http://127.0.0.1:9/README"), "README(1)");
    // A running download blocks its name before any file exists.
    EXPECT_EQ(name("http://127.0.0.1:9/a.zip"), "a.zip");
    EXPECT_EQ(name("http://127.0.0.1:9/a.zip"), "a(1).zip");
}

TEST_F(DownloadManagerTest, AFailedDownloadWithoutFileGivesUpItsName) {
    const auto oldId = *add("http://127.0.0.1:9/a.zip");
    auto old = engine.task(oldId);
    // Set by hand, with no file ever written: this is the state in which a download gives up its
    // name.
    old->status.accept(DownloadStatus::fail);
    DebugCapture log;
    const auto newId = *add("http://127.0.0.1:9/other/a.zip");
    EXPECT_EQ(engine.task(newId)->fileName.value(), "a.zip");
    // The id may already belong to the new download, because the removal freed it. So the check
    // passes if the id is unknown or leads to a task other than `old`.
    EXPECT_FALSE(engine.task(oldId) && engine.task(oldId) == old);
    EXPECT_TRUE(log.contains("Download removed id:" + std::to_string(oldId)));
    // The store receives the deletion later, from the main loop.
    ASSERT_TRUE(test::runUntil([&] {
        const auto writes = engine.store->writes();
        return std::any_of(writes.begin(), writes.end(),
                           [&](const auto& write) { return write.deletion && write.entry.id == oldId; });
    }));
}

TEST_F(DownloadManagerTest, IdsGrowFromTheLargest) {
    EXPECT_EQ(manager.nextDownloadId(), 1);
    // Placed straight into the map to leave gaps: the next id is 7 + 1 = 8, and the free numbers
    // below 7 are not filled.
    for (const std::int64_t id : {3, 7}) {
        DownloadTask::Setup setup;
        setup.id = id;
        setup.url = "http://127.0.0.1:9/x" + std::to_string(id);
        setup.fileName = "x" + std::to_string(id);
        setup.savePath = "/" + setup.fileName;
        manager.downloadTasks[id] = DownloadTask::make(setup);
    }
    EXPECT_EQ(manager.nextDownloadId(), 8);
    const auto id = *add("http://127.0.0.1:9/a.zip");
    EXPECT_EQ(id, 8);
    // With 8 gone the largest id is 7 again, so 8 is given out a second time. An id alone
    // therefore does not identify a download for good.
    manager.removeDownload(8);
    EXPECT_EQ(*add("http://127.0.0.1:9/b.zip"), 8);
}

TEST_F(DownloadManagerTest, ANewDownloadIsSavedAtOnceWithPlaceholderParts) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{4});
    int badges = 0;
    manager.hooks.showDownloadsBadge = [&] { ++badges; };
    const auto id = *manager.addDownload("http://127.0.0.1:9/v.mp4", "http://127.0.0.1:9/page", std::nullopt, true,
                                         true, "agent/1");
    auto task = engine.task(id);
    // The size is unknown until the probe is answered, yet the four parts of the setting are
    // already there.
    EXPECT_EQ(task->contentLength.value(), 0);
    EXPECT_EQ(task->downloadRequests.size(), 4U);
    EXPECT_EQ(task->status.value(), DownloadStatus::connecting);
    EXPECT_TRUE(task->doPageCheck);
    EXPECT_EQ(badges, 1);
    ASSERT_TRUE(test::runUntil([&] { return !engine.store->writes().empty(); }));
    // The first write, not the latest, shows what a restart right after the add would find.
    const auto first = engine.store->writes().front().entry;
    EXPECT_EQ(first.status(), DownloadStatus::connecting);
    EXPECT_EQ(first.requests.size(), 4U);
    // Ids are reused, so the token has to match as well to tie the record to this very task.
    EXPECT_EQ(first.creationToken, task->creationToken);
    EXPECT_EQ(first.referer, "http://127.0.0.1:9/page");

    const auto& probe = probeOf(*task).originalRequest();
    const std::vector<std::pair<std::string, std::string>> headers = {{"Referer", "http://127.0.0.1:9/page"},
                                                                      {"User-Agent", "agent/1"}};
    // Comparing whole lists also rules out further headers, and fixes their order.
    EXPECT_EQ(probe.headers, headers);
    const auto started = engine.analytics->events("Download Started");
    ASSERT_EQ(started.size(), 1U);
    EXPECT_EQ(started[0].properties["extension"], "mp4");
    EXPECT_EQ(started[0].properties["embedded"], "yes");
}

TEST_F(DownloadManagerTest, SessionMovesTakeOnlyRunningPartsAndHappenOnce) {
    auto task = startedWithParts("a.bin", 6000);
    ASSERT_EQ(task->downloadRequests.size(), 6U);
    // A part paused before the move has to stay where it is. The loop runs until its pause has
    // ended, so that it is not caught halfway.
    task->downloadRequests[5]->pause(true);
    test::runUntil([&] { return !task->downloadRequests[5]->isPausing.get(); });
    DebugCapture log;
    manager.moveToBackground();
    // The five running parts are already on their way, so the second call adds no log lines: 5,
    // not 10.
    manager.moveToBackground();
    EXPECT_EQ(log.count("Moving to background"), 5U);
    for (const auto& part : task->downloadRequests) {
        // The part names its target session as soon as the move begins; the record checked below
        // lags behind until the move has ended.
        EXPECT_EQ(part->sessionType,
                  part->index == 5 ? DownloadRequestSessionType::foreground : DownloadRequestSessionType::background);
    }
    // While moving, the record names the session the part leaves.
    EXPECT_EQ(task->makeEntry().requests[0].sessionType(), DownloadRequestSessionType::foreground);
    // The transfers in the background session are created on a later turn of the loop, once the
    // old ones have let go.
    ASSERT_TRUE(test::runUntil([&] { return engine.fakes.background && engine.fakes.background->tasks.size() == 5; }));
    for (const auto& part : task->downloadRequests) {
        if (part->index != 5) {
            EXPECT_EQ(part->status.value(), DownloadRequestStatus::active);
            EXPECT_FALSE(part->transitioningSessionType);
        }
    }
    EXPECT_EQ(task->makeEntry().requests[0].sessionType(), DownloadRequestSessionType::background);
    manager.moveToForeground();
    EXPECT_EQ(log.count("Moving to foreground"), 5U);
}

TEST_F(DownloadManagerTest, APausedDownloadIsNotRestartedByAMoveThatEndsLater) {
    auto task = startedWithParts("a.bin", 6000);
    manager.moveToBackground();
    // The pause comes while the move is still waiting for the old transfers to stop.
    task->pause();
    // Something that must not happen cannot be waited for, so the loop gets a fixed 50 ms in which
    // a wrong restart would show.
    test::mainLoop().runFor(std::chrono::milliseconds(50));
    for (const auto& part : task->downloadRequests) {
        EXPECT_EQ(part->status.value(), DownloadRequestStatus::paused);
    }
    // The session is created on first use; none here means that no part tried to start in it.
    EXPECT_FALSE(engine.fakes.background);
}

TEST_F(DownloadManagerTest, AMoveOfARunningPartWithoutTransferStillStartsIt) {
    auto task = startedWithParts("a.bin", 6000);
    auto& part = *task->downloadRequests[0];
    // Without a transfer there is none to stop first, so this part starts within the call itself
    // and the checks below need no turn of the loop.
    part.request.reset();
    manager.moveToBackground();
    ASSERT_TRUE(engine.fakes.background);
    EXPECT_EQ(part.status.value(), DownloadRequestStatus::active);
    // The other five parts still wait for their transfers to stop, so the first background
    // transfer belongs to this part.
    EXPECT_EQ(part.request, engine.fakes.background->tasks.front());
}

TEST_F(DownloadManagerTest, FinishedTransfersWithoutAGoodAnswerFailTheirPart) {
    struct Row {
        std::optional<int> status;
        std::string message;
    };
    for (const auto& row : std::vector<Row>{{404, "error status code (404)"}, {std::nullopt, "invalid response"}}) {
        auto task = startedWithParts(row.status ? "404.bin" : "none.bin", 6000);
        auto& part = *task->downloadRequests[2];
        auto& transfer = dynamic_cast<test::FakeSession::Task&>(*part.request);
        // Without a status the fake transfer keeps its missing response, which gives the "invalid
        // response" case.
        if (row.status) {
            transfer.m_response = net::HTTPURLResponse{*row.status, "", {}};
        }
        DebugCapture log;
        const auto location = Paths::caches() / "transfer.tmp";
        test::writeFile(location, "body");
        // The transfer itself ended well and a file is there; the answer alone decides that the
        // part fails.
        manager.didFinishDownloadingTo(*engine.fakes.foreground, transfer, location);
        EXPECT_TRUE(log.contains("Download failed with error: " + row.message));
        EXPECT_EQ(part.status.value(), DownloadRequestStatus::fail);
        EXPECT_EQ(task->status.value(), DownloadStatus::fail);
        // One failed part fails the download, and the parts still running are paused rather than
        // failed.
        EXPECT_EQ(task->downloadRequests[0]->status.value(), DownloadRequestStatus::paused);
    }
    EXPECT_EQ(engine.analytics->events("Download Failed").size(), 2U);
}

TEST_F(DownloadManagerTest, CallbacksFindTheirPartAfterRemovalsAndAReusedId) {
    const auto first = startedWithParts("first.bin", 6000);
    const auto other = startedWithParts("other.bin", 6000);
    const auto transferOf = [](const DownloadTask& task, std::size_t part) -> test::FakeSession::Task& {
        return dynamic_cast<test::FakeSession::Task&>(*task.downloadRequests[part]->request);
    };
    // Kept alive here: the removed download lets go of it.
    const auto firstTransfer = std::dynamic_pointer_cast<test::FakeSession::Task>(first->downloadRequests[1]->request);
    ASSERT_TRUE(firstTransfer);
    // The two numbers are the bytes of this report and the total so far; the part takes the total.
    manager.didWriteData(*engine.fakes.foreground, *firstTransfer, 10, 10, std::nullopt);
    EXPECT_EQ(first->downloadRequests[1]->bytesWritten.value(), 10);

    // The download goes and a new one takes its id: a late callback of the old transfer
    // reaches nobody, the new download's own transfers reach its parts.
    const std::int64_t id = first->id;
    // Both downloads have to go: the next id is the largest plus one, so `other` would keep the
    // first id from being given out again.
    manager.removeDownload(other->id);
    manager.removeDownload(id);
    const auto reused = startedWithParts("reused.bin", 6000);
    ASSERT_EQ(reused->id, id);
    manager.didWriteData(*engine.fakes.foreground, *firstTransfer, 20, 30, std::nullopt);
    for (const auto& part : reused->downloadRequests) {
        EXPECT_EQ(part->bytesWritten.value(), 0);
    }
    manager.didWriteData(*engine.fakes.foreground, transferOf(*reused, 2), 40, 40, std::nullopt);
    EXPECT_EQ(reused->downloadRequests[2]->bytesWritten.value(), 40);
    // A part in the background session is told apart from one with the same transfer
    // number in the foreground session.
    manager.didWriteData(*manager.backgroundDownloadSession(), transferOf(*reused, 2), 50, 90, std::nullopt);
    // Had the session been ignored, the part would now show 90.
    EXPECT_EQ(reused->downloadRequests[2]->bytesWritten.value(), 40);
}

TEST_F(DownloadManagerTest, BackgroundEventsHandlerIsCalledOnceOnTheMainQueue) {
    // Finishing with no handler set does nothing and is not remembered: the handler set below
    // waits for the next finish.
    manager.finishBackgroundEvents();
    test::mainLoop().drain();
    int calls = 0;
    manager.backgroundSessionCompletionHandler = [&] { ++calls; };
    manager.finishBackgroundEvents();
    // The call is posted to the main loop, never made from within finishBackgroundEvents.
    EXPECT_EQ(calls, 0);
    test::mainLoop().drain();
    // The handler was cleared when it ran, so another finish finds nothing to call.
    manager.finishBackgroundEvents();
    test::mainLoop().drain();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager.backgroundSessionCompletionHandler);
}

TEST_F(DownloadManagerTest, APlaylistIsSavedAsItsLink) {
    const auto id = *add("http://127.0.0.1:9/live/index.m3u8");
    auto task = engine.task(id);
    // Completed within the add itself: no probe is sent, so the default session is never created,
    // and the file holds the link as text.
    EXPECT_EQ(task->status.value(), DownloadStatus::completed);
    EXPECT_EQ(test::readFile(task->fileURL()), "http://127.0.0.1:9/live/index.m3u8");
    EXPECT_FALSE(engine.fakes.defaultSession);
}

TEST_F(DownloadManagerTest, LoginPromptConnectsAgainWithTheCredentials) {
    const auto id = *add("http://127.0.0.1:9/secret.zip");
    auto task = engine.task(id);
    engine.fakes.defaultSession->answerProbe(probeOf(*task), net::HTTPURLResponse{401, "", {}});
    ASSERT_TRUE(test::runUntil([&] { return !engine.alerts->alerts().empty(); }));
    const auto prompt = engine.alerts->alerts().back();
    EXPECT_EQ(prompt.message, "The site is asking you to login");
    EXPECT_EQ(prompt.appearance, AlertAppearance::system);
    ASSERT_EQ(prompt.textFields.size(), 2U);
    EXPECT_EQ(prompt.textFields[0].placeholder, "user");
    EXPECT_TRUE(prompt.textFields[1].secure);
    // An open prompt does not fail the download; it stays connecting until the user answers.
    EXPECT_EQ(task->status.value(), DownloadStatus::connecting);

    engine.alerts->answerLast("Login", {"user", ""});
    // Basic authentication sends the base64 form of name, colon and password. The task keeps it
    // without the "Basic " prefix, which is added for the header.
    EXPECT_EQ(task->authData, "dXNlcjo=");
    EXPECT_EQ(probeOf(*task).originalRequest().header("Authorization"), "Basic dXNlcjo=");
    engine.fakes.defaultSession->answerProbe(probeOf(*task), rangedAnswer(500));
    // The parts were planned before the login: they are planned again and send it too.
    for (const auto& part : task->downloadRequests) {
        EXPECT_EQ(part->authData, "dXNlcjo=");
    }

    // Refused once more although it sends the stored credentials: the download asks again instead
    // of repeating them.
    task->connect();
    engine.fakes.defaultSession->answerProbe(probeOf(*task), net::HTTPURLResponse{401, "", {}});
    // The first alert stays in the list after its answer, so the second prompt makes two.
    ASSERT_TRUE(test::runUntil([&] { return engine.alerts->alerts().size() == 2; }));
    engine.alerts->answerLast("Cancel");
    EXPECT_EQ(task->status.value(), DownloadStatus::fail);
    // Cancelling also forgets the refused credentials, so a later connect does not send them.
    EXPECT_FALSE(task->authData);
}

TEST_F(DownloadManagerTest, AnAnswerToAReplacedConnectRequestChangesNothing) {
    const auto id = *add("http://127.0.0.1:9/a.bin");
    auto task = engine.task(id);
    // Keeps the first request alive after connect has replaced it, so that its late answer can
    // still be delivered. Both get the same answer: what decides is which request it belongs to.
    auto first = task->connectRequest;
    task->connect();
    auto second = task->connectRequest;
    ASSERT_NE(first, second);
    engine.fakes.defaultSession->answerProbe(dynamic_cast<test::FakeSession::Task&>(*first), rangedAnswer(6000));
    EXPECT_EQ(task->status.value(), DownloadStatus::connecting);
    EXPECT_EQ(task->contentLength.value(), 0);
    engine.fakes.defaultSession->answerProbe(dynamic_cast<test::FakeSession::Task&>(*second), rangedAnswer(6000));
    EXPECT_EQ(task->status.value(), DownloadStatus::active);
}

TEST_F(DownloadManagerTest, ThePlanWaitsForPendingPausesAndIsDroppedWithTheDownload) {
    auto task = startedWithParts("a.bin", 6000);
    const auto transfersBefore = engine.fakes.foreground->tasks.size();
    task->pause();
    // Connecting straight after the pause, without a turn of the loop, leaves the pauses of all
    // parts pending when the answer comes.
    task->connect();
    engine.fakes.defaultSession->answerProbe(probeOf(*task), rangedAnswer(6000));
    // The pauses have not stored their pieces yet: nothing starts.
    EXPECT_EQ(task->status.value(), DownloadStatus::connecting);
    EXPECT_EQ(engine.fakes.foreground->tasks.size(), transfersBefore);
    ASSERT_TRUE(test::runUntil([&] { return task->status.value() == DownloadStatus::active; }));
    // The six parts get new transfers, and the earlier ones stay in the list of the fake session.
    EXPECT_EQ(engine.fakes.foreground->tasks.size(), transfersBefore + 6);

    task->pause();
    task->connect();
    engine.fakes.defaultSession->answerProbe(probeOf(*task), rangedAnswer(6000));
    // Removed while the plan still waits. `task` keeps the object alive, so the plan has to be
    // dropped because the download is gone, not because its memory is; otherwise the count would
    // reach 12 more.
    manager.removeDownload(task->id);
    test::mainLoop().runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(engine.fakes.foreground->tasks.size(), transfersBefore + 6);
}

TEST_F(DownloadManagerTest, PausingWhileConnectingKeepsTheDownloadPaused) {
    const auto id = *add("http://127.0.0.1:9/a.bin");
    auto task = engine.task(id);
    // Taken before the pause, so that the answer can arrive after it.
    auto probe = task->connectRequest;
    task->pause();
    engine.fakes.defaultSession->answerProbe(dynamic_cast<test::FakeSession::Task&>(*probe), rangedAnswer(6000));
    EXPECT_EQ(task->status.value(), DownloadStatus::paused);
}

TEST_F(DownloadManagerTest, RestartingActiveDownloadsConnectsThemAgainWithTheWifiSetting) {
    auto running = startedWithParts("run.bin", 6000);
    auto stopped = startedWithParts("stop.bin", 6000);
    stopped->pause();
    // Lets the pause end first, so that the restart meets a download that is fully at rest.
    test::runUntil([&] { return !stopped->downloadRequests[0]->isPausing.get(); });
    // The setting reaches a transfer when its request is built, so running ones have to be started
    // again to follow it.
    Settings::shared().set(SettingsKey::downloadOverWifi, true);
    manager.restartActiveDownloads();
    EXPECT_EQ(running->status.value(), DownloadStatus::connecting);
    EXPECT_EQ(stopped->status.value(), DownloadStatus::paused);
    ASSERT_TRUE(test::runUntil([&] { return !running->downloadRequests[0]->isPausing.get(); }));
    DebugCapture log;
    engine.fakes.defaultSession->answerProbe(probeOf(*running), rangedAnswer(6000));
    ASSERT_TRUE(test::runUntil([&] { return running->status.value() == DownloadStatus::active; }));
    // One line for each of the six new transfers; the capture begins after the old ones were
    // stopped.
    EXPECT_EQ(log.count("Set to wifi only"), 6U);
    EXPECT_FALSE(dynamic_cast<test::FakeSession::Task&>(*running->downloadRequests[0]->request)
                     .originalRequest()
                     .allowsCellularAccess);
}

TEST_F(DownloadManagerTest, SpeedIsTheGrowthPerSecondAndNeverNegative) {
    auto task = startedWithParts("speed.bin", 6'000'000);
    auto& session = *engine.fakes.foreground;
    // Reports totals, not increments, so the growth since the last measurement is the difference
    // of two totals.
    const auto write = [&](std::size_t part, std::int64_t total) {
        manager.didWriteData(session, dynamic_cast<test::FakeSession::Task&>(*task->downloadRequests[part]->request), 0,
                             total, std::nullopt);
    };
    write(0, 300'000);
    write(1, 200'000);
    ASSERT_TRUE(test::runUntil([&] { return task->bytesPerSecond.value() > 0; }, std::chrono::seconds(3)));
    // 300,000 + 200,000 bytes, up from 0, within one interval of a second.
    EXPECT_EQ(task->bytesPerSecond.value(), 500'000);
    // The parts are planned anew: the counts fall back to 0, the speed shows 0.
    task->chunks.accept(3);
    // New parts start at 0, so the plain difference would be 0 - 500,000; the speed shown is 0
    // instead.
    task->setupRequests();
    ASSERT_TRUE(test::runUntil([&] { return task->bytesPerSecond.value() == 0; }, std::chrono::seconds(3)));
}

TEST_F(DownloadManagerTest, ARelaunchAttachesRunningBackgroundTransfers) {
    struct Row {
        net::TaskState second;
        DownloadStatus status;
        std::size_t moved;
    };
    // Both transfers still running: the download is active and its two parts move to the
    // foreground. One of them suspended: it is paused and nothing moves.
    for (const auto& row : std::vector<Row>{{net::TaskState::running, DownloadStatus::active, 2},
                                            {net::TaskState::suspended, DownloadStatus::paused, 0}}) {
        // A harness of its own for each row, as a new launch starts with a new manager and an
        // empty list of downloads.
        EngineHarness relaunch{EngineHarness::Options{true}};
        auto& background = dynamic_cast<test::FakeSession&>(*relaunch.manager->backgroundDownloadSession());
        std::vector<std::shared_ptr<net::URLSessionDownloadTask>> transfers = {
            background.downloadTask(net::URLRequest{}), background.downloadTask(net::URLRequest{})};
        transfers[0]->resume();
        dynamic_cast<test::FakeSession::Task&>(*transfers[1]).m_state = row.second;
        // What the fake session lists when the manager asks it for the transfers that outlived the
        // last launch.
        background.runningForGetTasks = transfers;
        DownloadEntry record;
        record.id = 3;
        record.url = "http://127.0.0.1:9/a.bin";
        record.filename = "a.bin";
        record.savePath = "/a.bin";
        record.chunks = 2;
        record.contentLength = 1000;
        record.setStatus(DownloadStatus::active);
        record.requests.resize(2);
        for (std::size_t k = 0; k < 2; ++k) {
            // The transfer number and the session type together lead a listed transfer back to its
            // part, so both have to be in the record.
            record.requests[k].requestId = static_cast<std::int64_t>(transfers[k]->taskIdentifier());
            record.requests[k].setSessionType(DownloadRequestSessionType::background);
        }
        // The store has to hold the record before restoreDownloads reads it.
        relaunch.store->stored = {record};
        DebugCapture log;
        relaunch.manager->restoreDownloads();
        auto task = relaunch.task(3);
        // The session lists its transfers later. Until then the download is not ready and shows
        // paused, although its record says active.
        EXPECT_FALSE(task->isReady);
        EXPECT_EQ(task->status.value(), DownloadStatus::paused);
        ASSERT_TRUE(test::runUntil([&] { return task->isReady; }));
        EXPECT_EQ(task->status.value(), row.status);
        EXPECT_EQ(log.count("Moving to foreground"), row.moved);
    }
}

TEST_F(DownloadManagerTest, BackgroundOnlyPartsStayInTheBackgroundSession) {
    const auto id = add("http://127.0.0.1:9/plain.bin");
    auto task = engine.task(*id);
    // No validators: the parts run in the background session only.
    net::HTTPURLResponse answer{200, "", {{"Accept-Ranges", "bytes"}, {"Content-Length", "6000"}}};
    engine.fakes.defaultSession->answerProbe(probeOf(*task), answer);
    ASSERT_TRUE(task->backgroundOnly);
    DebugCapture log;
    manager.moveToForeground();
    EXPECT_EQ(log.count("Moving to foreground"), 0U);
    for (const auto& part : task->downloadRequests) {
        EXPECT_EQ(part->sessionType, DownloadRequestSessionType::background);
    }
}

TEST_F(DownloadManagerTest, PersistAllSavesOnlyTheDownloadsThatChanged) {
    const auto first = add("http://127.0.0.1:9/a.bin");
    add("http://127.0.0.1:9/b.bin");
    // Each download is saved once when it is made; starting to connect changes nothing in
    // its record, so it is not written again.
    ASSERT_TRUE(test::runUntil([&] { return engine.store->writes().size() == 2; }));
    manager.persistAll();
    // Gives a needless write 50 ms to appear; runUntil could not prove that none comes.
    test::mainLoop().runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(engine.store->writes().size(), 2U) << "nothing changed since the last saves";

    // Changes a field of the record without saving, so persistAll has to find the difference
    // itself and write this download, not the other.
    engine.task(*first)->fileName.accept("renamed.bin");
    manager.persistAll();
    ASSERT_TRUE(test::runUntil([&] { return engine.store->writes().size() == 3; }));
    EXPECT_EQ(engine.store->writes().back().entry.filename, "renamed.bin");
    // The write just made is the new state to compare with, so the same change is not saved twice.
    manager.persistAll();
    test::mainLoop().runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(engine.store->writes().size(), 3U);
}

} // namespace
} // namespace vorn
