/*
 * Runs download tasks against scripted local servers and checks the file each one leaves, the
 * order of delegate events and what survives a stop or a failure. A transfer writes its body to a
 * temporary file, reports response, writes, finish and completion, and ends with either the whole
 * file or resume data that leads to the bytes kept so far. Many tests stall the server at a known
 * byte, wait for exactly that count, and then stop the task. Others change the reported network,
 * limit connections, or rebuild sessions. The last two tests cover the resume data format alone.
 */
#include "core/foundation/Paths.h"
#include "core/net/NetworkPath.h"
#include "core/net/ResumeDataFormat.h"
#include "core/net/URLSession.h"
#include "tests/core/net/RecordingDelegate.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <thread>

#include <sys/resource.h>

namespace vorn::net {
namespace {

using test::makeRequest;
using test::patternBody;
using test::RecordingDelegate;
using test::SessionEvent;
using vorn::test::RawReplyServer;
using vorn::test::readFile;
using vorn::test::runUntil;
using vorn::test::ScriptedServer;
using Kind = SessionEvent::Kind;
using Options = ScriptedServer::BodyOptions;

class URLSessionDownloadTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::bypassProxiesForLoopback();
        // With true the session waits for a usable network instead of failing at once, as sessions
        // made with false do.
        session = URLSession::make(test::testConfiguration(true), delegate, Queue::main());
    }
    void TearDown() override {
        // Stops transfers that a test left stalled while the server is still there: members are
        // destroyed in reverse order, the server first. The network override is process-wide and
        // would otherwise carry over to the next test.
        session->invalidateAndCancel();
        NetworkPath::setUnmeteredOverride(std::nullopt);
    }

    /// Runs until the task has written `bytes` body bytes, as the delegate was told.
    bool waitForWritten(const URLSessionTask& task, std::int64_t bytes) {
        // The total counts the bytes of this transfer, not offsets in the file. After a request
        // for bytes=5000-, a wait for 1000 is over once bytes 5000 to 5999 are written.
        return runUntil([&] {
            const auto writes = delegate->of(task.taskIdentifier(), Kind::write);
            return !writes.empty() && writes.back().total >= bytes;
        });
    }

    /// Stops the task and returns what the completion handed over; fails unless it ran exactly once.
    std::optional<ResumeData> stopWithResumeData(URLSessionDownloadTask& task) {
        int calls = 0;
        std::optional<ResumeData> data;
        bool onMain = false;
        task.cancelByProducingResumeData([&](std::optional<ResumeData> given) {
            ++calls;
            data = std::move(given);
            onMain = Queue::main()->isCurrent();
        });
        // Waits for both the callback and the task's completion, in whichever order they come. For
        // a task that had already ended, the second condition holds from the start and only the
        // callback is awaited.
        EXPECT_TRUE(runUntil([&] { return calls > 0 && delegate->completed(task.taskIdentifier()); }));
        // Gives a second callback 50 ms to show up before the count is checked.
        runUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain);
        return data;
    }

    // The test shares ownership of the delegate, so the record can still be read after the session
    // is invalidated.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<URLSession> session;
    ScriptedServer server;
};

TEST_F(URLSessionDownloadTaskTest, BodyGoesToAFileUnderCachesThatIsDeletedAfterTheCallbackUnlessMoved) {
    // The extra 17 bytes keep the body from ending on a buffer boundary, so the last write is a
    // partial one.
    const auto body = patternBody(3 * 1024 * 1024 + 17);
    server.route("/file.bin", server.serveBytes(body));
    const auto kept = Paths::caches() / "kept.bin";
    // The file has to be moved inside this callback, since the session deletes what is still at
    // the location once it returns.
    delegate->onFinish = [&](URLSessionDownloadTask&, const std::filesystem::path& location) {
        std::filesystem::rename(location, kept);
    };

    auto first = session->downloadTask(makeRequest(server.url("/file.bin")));
    first->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*first));
    EXPECT_EQ(readFile(kept), body); // moved away by the delegate: the session leaves it alone

    delegate->onFinish = nullptr;
    auto second = session->downloadTask(makeRequest(server.url("/file.bin")));
    second->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*second));
    const auto events = delegate->of(second->taskIdentifier());
    // The minimum is the response, one write, the finish and the completion. Larger bodies add
    // writes in the middle.
    ASSERT_GE(events.size(), 4U);
    EXPECT_EQ(events.front().kind, Kind::downloadResponse);
    EXPECT_EQ(events.front().response->statusCode, 200);
    EXPECT_EQ(events[events.size() - 2].kind, Kind::finish);
    EXPECT_EQ(events.back().kind, Kind::complete);
    EXPECT_FALSE(events.back().error);
    // These bytes were recorded during the finish callback. The file itself is gone by now, as the
    // check of lastLocation shows.
    EXPECT_EQ(events[events.size() - 2].bytes, body);
    EXPECT_EQ(delegate->lastLocation.parent_path(), Paths::caches() / "transfers");
    EXPECT_FALSE(std::filesystem::exists(delegate->lastLocation));

    // Progress counts this transfer's bytes, grows, and ends at the whole body.
    std::int64_t previous = 0;
    for (const auto& write : delegate->of(second->taskIdentifier(), Kind::write)) {
        // Each report must bring new bytes. A repeated total would fail here as well as a falling
        // one.
        EXPECT_GT(write.total, previous);
        EXPECT_EQ(write.expected, static_cast<std::int64_t>(body.size()));
        previous = write.total;
    }
    EXPECT_EQ(previous, static_cast<std::int64_t>(body.size()));
    for (const auto& event : delegate->events) {
        EXPECT_TRUE(event.onDelegateQueue);
    }
    EXPECT_EQ(second->state(), TaskState::completed);
    EXPECT_NE(first->taskIdentifier(), second->taskIdentifier());
}

TEST_F(URLSessionDownloadTaskTest, ErrorStatusBodiesFinishWithTheirResponse) {
    server.route("/gone", server.serveBytes("not here", Options().withStatus(404)));
    auto task = session->downloadTask(makeRequest(server.url("/gone")));
    task->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*task));
    const auto finished = delegate->of(task->taskIdentifier(), Kind::finish);
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished[0].response->statusCode, 404);
    EXPECT_EQ(finished[0].bytes, "not here");
    // A 404 is no transfer error: its body is saved and finished like any other, and the delegate
    // has to look at the status before it uses the file.
    EXPECT_FALSE(delegate->completionError(task->taskIdentifier()));
}

TEST_F(URLSessionDownloadTaskTest, PausedTransferResumesWithARangeAndThePiecesMakeTheFile) {
    // How the engine pauses a part and resumes it after the bytes it kept.
    const auto body = patternBody(2 * 1024 * 1024);
    const std::size_t cut = 700001;
    server.route("/file.bin", server.serveBytes(body, Options().stallingAfter(cut)));
    auto first = session->downloadTask(makeRequest(server.url("/file.bin")));
    first->resume();
    ASSERT_TRUE(waitForWritten(*first, cut));
    // No range was asked for, so a 200 that starts at byte 0 counts as the requested one.
    EXPECT_TRUE(first->answersRequestedRange());

    const auto data = stopWithResumeData(*first);
    ASSERT_TRUE(data);
    const auto partial = resumeDataTemporaryFilePath(*data);
    ASSERT_TRUE(partial);
    const auto piece0 = Paths::caches() / "12.0.0";
    // The handed-over file now belongs to the caller, who may move it. The session does not delete
    // it.
    std::filesystem::rename(*partial, piece0);
    EXPECT_EQ(readFile(piece0), body.substr(0, cut));
    ASSERT_TRUE(delegate->completionError(first->taskIdentifier()));
    EXPECT_EQ(delegate->completionError(first->taskIdentifier())->code, URLError::Code::cancelled);
    // A stopped transfer never reports a finish. The bytes it kept are reachable through the
    // resume data only.
    EXPECT_TRUE(delegate->of(first->taskIdentifier(), Kind::finish).empty());

    // Replaces the stalling route, so the second request can run to its end.
    server.route("/file.bin", server.serveBytes(body));
    // The first piece holds bytes 0 to 700000, which makes 700001 the next one. One more or less
    // would leave a gap or a doubled byte in the joined file.
    auto second = session->downloadTask(makeRequest(server.url("/file.bin"), {{"Range", "bytes=700001-"}}));
    const auto piece1 = Paths::caches() / "12.0.1";
    delegate->onFinish = [&](URLSessionDownloadTask&, const std::filesystem::path& location) {
        std::filesystem::rename(location, piece1);
    };
    second->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*second));
    const auto answer = delegate->of(second->taskIdentifier(), Kind::downloadResponse);
    ASSERT_EQ(answer.size(), 1U);
    EXPECT_EQ(answer[0].response->statusCode, 206);
    EXPECT_EQ(answer[0].response->contentRangeStart(), 700001);
    EXPECT_TRUE(second->answersRequestedRange());
    EXPECT_EQ(readFile(piece0) + readFile(piece1), body);
}

TEST_F(URLSessionDownloadTaskTest, ResumeDataOnlyForBytesThatAreTheAskedRange) {
    const auto body = patternBody(600000);
    // The stall counts the bytes sent in this answer, so with bytes=5000- the server stops after
    // byte 5999 of the file.
    server.route("/honours", server.serveBytes(body, Options().stallingAfter(1000)));
    server.route("/ignores", server.serveBytes(body, Options().ignoringRanges().stallingAfter(1000)));
    server.route("/missing", server.serveBytes(body, Options().withStatus(404).stallingAfter(1000)));
    struct Case {
        std::string path;
        std::optional<std::string> range;
        int status;
        bool answersRange;
        std::optional<std::string> kept; // the bytes the resume data leads to
    };
    // Bytes are kept only if the status is a success and they begin where the request asked. The
    // /ignores row sends byte 0 onwards where 5000 was wanted, and appending that would corrupt
    // the file. In the /missing row no range was missed, but the bytes are those of an error page.
    const std::vector<Case> cases = {
        {"/honours", std::nullopt, 200, true, body.substr(0, 1000)},
        {"/honours", "bytes=5000-", 206, true, body.substr(5000, 1000)},
        {"/honours", "bytes=5000-9999", 206, true, body.substr(5000, 1000)},
        {"/ignores", "bytes=5000-", 200, false, std::nullopt}, // the whole file instead of the range
        {"/missing", std::nullopt, 404, true, std::nullopt},
    };
    for (const auto& testCase : cases) {
        std::vector<std::pair<std::string, std::string>> headers;
        if (testCase.range) {
            headers.emplace_back("Range", *testCase.range);
        }
        auto task = session->downloadTask(makeRequest(server.url(testCase.path), headers));
        task->resume();
        ASSERT_TRUE(waitForWritten(*task, 1000)) << testCase.path;
        const auto response = delegate->of(task->taskIdentifier(), Kind::downloadResponse);
        ASSERT_EQ(response.size(), 1U);
        EXPECT_EQ(response[0].response->statusCode, testCase.status) << testCase.path;
        EXPECT_EQ(task->answersRequestedRange(), testCase.answersRange) << testCase.path;
        const auto data = stopWithResumeData(*task);
        // No data is a valid outcome here, so its presence is compared first and the file is read
        // only if there is one.
        ASSERT_EQ(data.has_value(), testCase.kept.has_value()) << testCase.path;
        if (data) {
            const auto file = resumeDataTemporaryFilePath(*data);
            ASSERT_TRUE(file);
            EXPECT_EQ(readFile(*file), *testCase.kept) << testCase.path;
        }
    }
    // Nothing was left behind in the transfers folder but the handed-over files.
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Paths::caches() / "transfers")) {
        ++left;
    }
    // The first three rows hand over a file each. The transfers that gave no resume data must have
    // deleted theirs.
    EXPECT_EQ(left, 3U);
}

TEST_F(URLSessionDownloadTaskTest, ARangeAnswerThatRunsPastTheAskedBytesEndsCompleteWithExactlyThem) {
    const auto body = patternBody(600000);
    server.route("/exact", server.serveBytes(body));
    // A correct 206, but to the end of the file whatever the end of the asked range.
    server.route("/toTheEnd", [body](const httplib::Request& request, httplib::Response& response) {
        // For bytes=5000-9999 this is 5000, and the answer then carries the 595000 bytes up to the
        // end of the file.
        const auto first = static_cast<std::size_t>(request.ranges.at(0).first);
        // The library applies the parsed ranges to the content once the handler returns. Clearing
        // them keeps it from cutting a body that is already cut. The handler gets the request as
        // const, hence the cast.
        const_cast<httplib::Request&>(request).ranges.clear();
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(body.size() - 1) +
                                                 "/" + std::to_string(body.size()));
        response.set_content(body.substr(first), "application/octet-stream");
    });
    server.route("/ignores", server.serveBytes(body, Options().ignoringRanges()));
    struct Case {
        std::string path;
        std::string kept; // the finished file
    };
    const std::vector<Case> cases = {
        {.path = "/exact", .kept = body.substr(5000, 5000)},
        {.path = "/toTheEnd", .kept = body.substr(5000, 5000)},
        // A 200 is the whole file, for the delegate to judge: never cut.
        {.path = "/ignores", .kept = body},
    };
    for (const auto& testCase : cases) {
        auto request = makeRequest(server.url(testCase.path), {{"Range", "bytes=5000-9999"}});
        // The length of the asked range, 9999 - 5000 + 1. It is given beside the header and must
        // agree with it.
        request.rangeBytes = 5000;
        auto task = session->downloadTask(std::move(request));
        task->resume();
        ASSERT_TRUE(delegate->waitForCompletion(*task)) << testCase.path;
        // Ending at the asked length is a success, even if the server had more to send.
        EXPECT_FALSE(delegate->completionError(task->taskIdentifier())) << testCase.path;
        const auto finished = delegate->of(task->taskIdentifier(), Kind::finish);
        ASSERT_EQ(finished.size(), 1U) << testCase.path;
        EXPECT_EQ(finished[0].bytes, testCase.kept) << testCase.path;
    }
}

TEST_F(URLSessionDownloadTaskTest, StoppingAFinishedOrUnstartedTransferCallsBackOnceWithNothing) {
    server.route("/small", server.serveBytes("small"));
    auto finished = session->downloadTask(makeRequest(server.url("/small")));
    finished->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*finished));
    // The callback comes even though there is nothing to hand over. A caller that waits for it
    // before going on would otherwise wait forever.
    EXPECT_EQ(stopWithResumeData(*finished), std::nullopt);
    // The late stop adds no second completion to the one already reported.
    EXPECT_EQ(delegate->of(finished->taskIdentifier(), Kind::complete).size(), 1U);

    auto unstarted = session->downloadTask(makeRequest(server.url("/small")));
    // This task was never resumed. The stop still ends it with a completion, and the request count
    // below stays at the 1 of the first task.
    EXPECT_EQ(stopWithResumeData(*unstarted), std::nullopt);
    ASSERT_TRUE(delegate->completionError(unstarted->taskIdentifier()));
    EXPECT_EQ(delegate->completionError(unstarted->taskIdentifier())->code, URLError::Code::cancelled);
    EXPECT_EQ(server.requestCount("/small"), 1U);
}

TEST_F(URLSessionDownloadTaskTest, BrokenBodiesFailAndKeepOnlyTheValidBytes) {
    const auto body = patternBody(1024 * 1024);
    server.route("/cut", server.serveBytes(body, Options().droppingAfter(100000)));
    // Announces 1048576 bytes and sends 300000, so only the missing rest shows that the body is
    // incomplete. The other route closes the connection after 100000.
    server.route("/lies", server.serveBytes(body.substr(0, 300000), Options().announcing(body.size())));
    struct Case {
        std::string path;
        std::size_t valid;
    };
    for (const auto& [path, valid] : std::vector<Case>{{"/cut", 100000}, {"/lies", 300000}}) {
        auto task = session->downloadTask(makeRequest(server.url(path)));
        task->resume();
        ASSERT_TRUE(delegate->waitForCompletion(*task)) << path;
        EXPECT_TRUE(delegate->of(task->taskIdentifier(), Kind::finish).empty()) << path;
        const auto error = delegate->completionError(task->taskIdentifier());
        ASSERT_TRUE(error) << path;
        EXPECT_EQ(error->code, URLError::Code::badServerResponse) << path;
        // After a failure the resume data travels in the error, since no one has passed a callback
        // to receive it.
        ASSERT_TRUE(error->resumeData) << path;
        const auto file = resumeDataTemporaryFilePath(*error->resumeData);
        ASSERT_TRUE(file) << path;
        // The file must hold exactly what arrived, with no padding up to the announced size,
        // because a later range request begins at its length.
        EXPECT_EQ(readFile(*file), body.substr(0, valid)) << path;
    }

    // A malformed header spoils the answer even though its status line and body are fine. The
    // second reply is not HTTP at all.
    for (const std::string& reply :
         {std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nbroken header line\r\n\r\nhello"),
          std::string("\x16\x03\x01 not http at all\r\n\r\n")}) {
        RawReplyServer raw(reply);
        auto task = session->downloadTask(makeRequest(raw.url("/")));
        task->resume();
        ASSERT_TRUE(delegate->waitForCompletion(*task));
        EXPECT_TRUE(delegate->of(task->taskIdentifier(), Kind::finish).empty());
        ASSERT_TRUE(delegate->completionError(task->taskIdentifier()));
        EXPECT_EQ(delegate->completionError(task->taskIdentifier())->code, URLError::Code::badServerResponse);
    }
}

TEST_F(URLSessionDownloadTaskTest, AFullDiskFailsTheTransferAndHandsOverTheBytesWrittenBeforeIt) {
    const auto body = patternBody(1024 * 1024);
    server.route("/big", server.serveBytes(body));
    // A file-size limit stands in for a full disk: the write that reaches it is cut short,
    // the next one refused.
    constexpr rlim_t LIMIT = 300001;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the transfer can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    limited.rlim_cur = LIMIT;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto task = session->downloadTask(makeRequest(server.url("/big")));
    task->resume();
    // The result is kept and checked after the limit and the signal handler are restored. A
    // failing ASSERT returns at once and would leave both changed for the rest of the process.
    const bool completed = delegate->waitForCompletion(*task);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(completed);

    const auto error = delegate->completionError(task->taskIdentifier());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, URLError::Code::cannotWriteToFile);
    ASSERT_TRUE(error->resumeData) << "the bytes on disk are handed over";
    const auto file = resumeDataTemporaryFilePath(*error->resumeData);
    ASSERT_TRUE(file) << "the file holds exactly the bytes the resume data counts";
    const auto kept = readFile(*file);
    // How many bytes fit depends on how the writes were split, so only the bounds are fixed. What
    // matters is that the kept bytes are the beginning of the body.
    EXPECT_GT(kept.size(), 0U);
    EXPECT_LE(kept.size(), LIMIT);
    EXPECT_EQ(kept, body.substr(0, kept.size()));
}

TEST_F(URLSessionDownloadTaskTest, TimeoutAbortsAStallButNotASlowSteadyTransfer) {
    const auto body = patternBody(160000);
    // 40 kB/s: four seconds, four times the idle timeout, with bytes arriving all along.
    server.route("/slow", server.serveBytes(body, Options().atRate(40000)));
    server.route("/stall", server.serveBytes(body, Options().stallingAfter(50000)));
    // A byte every 1.3 s: under one byte a second, yet never idle for the 2 s allowed.
    server.route("/trickle", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(3, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          // The pause comes before each byte, so the three bytes
                                          // take about 3.9 s with no gap longer than 1.3 s.
                                          std::this_thread::sleep_for(std::chrono::milliseconds(1300));
                                          // Sends one byte per call. The provider is called again
                                          // with the next offset until all 3 announced bytes are
                                          // out.
                                          return sink.write(&"abc"[offset], 1);
                                      });
    });
    auto request = [&](const char* path, std::chrono::milliseconds timeout) {
        auto made = makeRequest(server.url(path));
        made.timeout = timeout;
        return made;
    };
    auto slow = session->downloadTask(request("/slow", std::chrono::seconds(1)));
    auto stalled = session->downloadTask(request("/stall", std::chrono::seconds(1)));
    auto trickle = session->downloadTask(request("/trickle", std::chrono::seconds(2)));
    const auto started = std::chrono::steady_clock::now();
    // All three run side by side. The stalled one must end while the slow one, with the same
    // timeout of 1 s, goes on.
    slow->resume();
    stalled->resume();
    trickle->resume();
    // 30 s is only the patience of the test. The limit being checked is the request's own.
    ASSERT_TRUE(delegate->waitForCompletion(*stalled, std::chrono::seconds(30)));
    // Ended by its own idle limit: not before it, and while the slow one still streams.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    // At 40 kB/s the slow body needs about 4 s, so it cannot be done when the stalled transfer
    // gives up. A limit on the total time would have ended it by now.
    EXPECT_FALSE(delegate->completed(slow->taskIdentifier()));
    ASSERT_TRUE(delegate->waitForCompletion(*slow, std::chrono::seconds(30)));
    ASSERT_TRUE(delegate->waitForCompletion(*trickle, std::chrono::seconds(30)));

    for (const auto& [task, expected] : {std::pair{slow, body}, std::pair{trickle, std::string("abc")}}) {
        EXPECT_FALSE(delegate->completionError(task->taskIdentifier()));
        const auto finished = delegate->of(task->taskIdentifier(), Kind::finish);
        ASSERT_EQ(finished.size(), 1U);
        EXPECT_EQ(finished[0].bytes, expected);
    }

    const auto error = delegate->completionError(stalled->taskIdentifier());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, URLError::Code::timedOut);
    ASSERT_TRUE(error->resumeData);
    // A timeout keeps its bytes too: the 50000 sent before the server went silent.
    EXPECT_EQ(readFile(*resumeDataTemporaryFilePath(*error->resumeData)), body.substr(0, 50000));
}

TEST_F(URLSessionDownloadTaskTest, TransfersStartedAndStoppedWhileOthersRunEachEndOnceWithTheirBytes) {
    // Many transfers on few network threads: while they stream, some are cancelled, some
    // are stopped with resume data and continued with a range, some close mid-body.
    const auto body = patternBody(300000);
    // Each body takes about 1.5 s at this rate, long enough for the cancels and stops below to hit
    // transfers that are still streaming.
    server.route("/paced", server.serveBytes(body, Options().atRate(200000)));
    server.route("/dropped", server.serveBytes(body, Options().atRate(200000).droppingAfter(100000)));
    constexpr int COUNT = 24;
    std::vector<std::shared_ptr<URLSessionDownloadTask>> tasks;
    for (int index = 0; index < COUNT; ++index) {
        // The remainder by 6 decides each task's fate: 1 is cancelled, 3 is stopped and continued,
        // 5 is cut off by the server, and 0, 2 and 4 run to their end. Of 24 tasks that makes 4,
        // 4, 4 and 12.
        tasks.push_back(session->downloadTask(makeRequest(server.url(index % 6 == 5 ? "/dropped" : "/paced"))));
        tasks.back()->resume();
    }
    // The continued transfers, with the bytes their first transfer kept.
    std::vector<std::pair<std::shared_ptr<URLSessionDownloadTask>, std::string>> continued;
    for (int index = 0; index < COUNT; ++index) {
        // Spaces the actions 15 ms apart, so they meet transfers at different stages.
        runUntil([] { return false; }, std::chrono::milliseconds(15));
        if (index % 6 == 1) {
            tasks[index]->cancel();
        } else if (index % 6 == 3) {
            const auto data = stopWithResumeData(*tasks[index]);
            // A stop may come before any byte was kept. The head is then empty, the range becomes
            // bytes=0- and the continued transfer fetches the whole file, so the check on the
            // joined bytes holds in both cases.
            const auto partial = data ? resumeDataTemporaryFilePath(*data) : std::nullopt;
            const std::string head = partial ? readFile(*partial) : std::string();
            // Bytes of another transfer in this file would show here, before the continuation
            // could hide where they came from.
            ASSERT_EQ(head, body.substr(0, head.size()));
            auto next = session->downloadTask(
                makeRequest(server.url("/paced"), {{"Range", "bytes=" + std::to_string(head.size()) + "-"}}));
            next->resume();
            continued.emplace_back(next, head);
        }
    }
    for (const auto& task : tasks) {
        ASSERT_TRUE(delegate->waitForCompletion(*task, std::chrono::seconds(30)));
    }
    for (const auto& [task, head] : continued) {
        ASSERT_TRUE(delegate->waitForCompletion(*task, std::chrono::seconds(30)));
    }
    // Leaves time for a doubled completion to arrive before the counts are taken.
    runUntil([] { return false; }, std::chrono::milliseconds(50));

    for (int index = 0; index < COUNT; ++index) {
        const auto id = tasks[index]->taskIdentifier();
        SCOPED_TRACE(index);
        EXPECT_EQ(delegate->of(id, Kind::complete).size(), 1U);
        const auto error = delegate->completionError(id);
        if (index % 6 == 1 || index % 6 == 3) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, URLError::Code::cancelled);
        } else if (index % 6 == 5) {
            ASSERT_TRUE(error);
            // The server closed this connection, so the error must not look like a stop that
            // someone asked for.
            EXPECT_NE(error->code, URLError::Code::cancelled);
        } else {
            EXPECT_FALSE(error);
            const auto finished = delegate->of(id, Kind::finish);
            ASSERT_EQ(finished.size(), 1U);
            EXPECT_EQ(finished[0].bytes, body);
        }
    }
    for (const auto& [task, head] : continued) {
        const auto id = task->taskIdentifier();
        EXPECT_EQ(delegate->of(id, Kind::complete).size(), 1U);
        EXPECT_FALSE(delegate->completionError(id));
        const auto finished = delegate->of(id, Kind::finish);
        ASSERT_EQ(finished.size(), 1U);
        // Head and rest must meet without a gap or an overlap, wherever the stop happened to fall.
        EXPECT_EQ(head + finished[0].bytes, body);
    }
}

TEST_F(URLSessionDownloadTaskTest, RefusedConnectionWaitsUntilTheServerComesUpOnlyWhileNoNetworkIsUp) {
    // The port is free now and taken again further down by the server that comes up late.
    const int port = ScriptedServer::freePort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/late";

    // With a network up, the refusal is the answer.
    auto refused = session->downloadTask(makeRequest(url));
    refused->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*refused));
    ASSERT_TRUE(delegate->completionError(refused->taskIdentifier()));
    EXPECT_EQ(delegate->completionError(refused->taskIdentifier())->code, URLError::Code::cannotConnectToHost);

    // Without one, several attempts are refused meanwhile; none ends the transfer.
    NetworkPath::setUnmeteredOverride(false);
    auto task = session->downloadTask(makeRequest(url));
    task->resume();
    runUntil([] { return false; }, std::chrono::milliseconds(700));
    // The waiting is silent: no event reaches the delegate, and the task still counts as running.
    EXPECT_TRUE(delegate->of(task->taskIdentifier()).empty());
    EXPECT_EQ(task->state(), TaskState::running);

    ScriptedServer late(port, [](ScriptedServer& revived) { revived.route("/late", revived.serveBytes("finally")); });
    // The network is reported up only after the server listens. In the other order an attempt
    // could be refused while a network is up, and that refusal would be final.
    NetworkPath::setUnmeteredOverride(true);
    ASSERT_TRUE(delegate->waitForCompletion(*task));
    EXPECT_FALSE(delegate->completionError(task->taskIdentifier()));
    const auto finished = delegate->of(task->taskIdentifier(), Kind::finish);
    ASSERT_EQ(finished.size(), 1U);
    EXPECT_EQ(finished[0].bytes, "finally");
}

TEST_F(URLSessionDownloadTaskTest, WifiOnlyTransferWaitsWhileOnlyMeteredNetworksAreUp) {
    server.route("/file", server.serveBytes("over wifi"));
    NetworkPath::setUnmeteredOverride(false);
    auto request = makeRequest(server.url("/file"));
    // Together with the override above, which reports no unmetered network, this leaves the
    // transfer nothing it may use.
    request.allowsCellularAccess = false;
    auto held = session->downloadTask(request);
    held->resume();

    // The default session does not wait: the same request fails at once there.
    auto probes = std::make_shared<RecordingDelegate>();
    // False gives a session that does not wait for connectivity.
    auto defaultSession = URLSession::make(test::testConfiguration(false), probes, Queue::main());
    auto probe = defaultSession->dataTask(request);
    probe->resume();
    ASSERT_TRUE(probes->waitForCompletion(*probe));
    ASSERT_TRUE(probes->completionError(probe->taskIdentifier()));
    // The server is up and would have answered. The code says that no permitted network led to it.
    EXPECT_EQ(probes->completionError(probe->taskIdentifier())->code, URLError::Code::cannotConnectToHost);

    runUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_FALSE(delegate->completed(held->taskIdentifier()));
    // Neither the held transfer nor the failed probe has opened a connection.
    EXPECT_EQ(server.requestCount("/file"), 0U);

    NetworkPath::setUnmeteredOverride(true);
    ASSERT_TRUE(delegate->waitForCompletion(*held));
    EXPECT_FALSE(delegate->completionError(held->taskIdentifier()));
    // Waiting must not have queued up attempts that all fire at once when the network returns.
    EXPECT_EQ(server.requestCount("/file"), 1U);
}

TEST_F(URLSessionDownloadTaskTest, ConnectionLimitPerHostHoldsAcrossNetworkThreadsAndEachTransferKeepsItsOrder) {
    auto configuration = test::testConfiguration(true);
    configuration.httpMaximumConnectionsPerHost = 2;
    // Five transfers share four threads. If each thread counted the limit of 2 for itself, more
    // than two connections would open.
    configuration.networkThreads = 4;
    auto limited = URLSession::make(configuration, delegate, Queue::main());
    const auto body = patternBody(300000);
    // An answer that stalls after 10 bytes occupies its connection until releaseStalls is called.
    server.route("/file.bin", server.serveBytes(body, Options().stallingAfter(10)));
    std::vector<std::shared_ptr<URLSessionDownloadTask>> tasks;
    for (int i = 0; i < 5; ++i) {
        tasks.push_back(limited->downloadTask(makeRequest(server.url("/file.bin"))));
        tasks.back()->resume();
    }
    ASSERT_TRUE(runUntil([&] { return server.requests().size() >= 2; }));
    // The stalled answers hold both connections; no other transfer may open a third.
    runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(server.requests().size(), 2U);

    // Releasing once is not enough. Ending the first two answers lets waiting transfers connect,
    // and those stall in their turn, so every poll releases again until all five are done.
    ASSERT_TRUE(runUntil(
        [&] {
            server.releaseStalls(); // answers that came in since stall again
            return std::all_of(tasks.begin(), tasks.end(),
                               [&](const auto& task) { return delegate->completed(task->taskIdentifier()); });
        },
        std::chrono::seconds(20)));
    // Five transfers, five requests: none was dropped or sent twice while it waited for a
    // connection.
    EXPECT_EQ(server.requests().size(), 5U);
    for (const auto& task : tasks) {
        const auto events = delegate->of(task->taskIdentifier());
        ASSERT_GE(events.size(), 3U);
        EXPECT_EQ(events.front().kind, Kind::downloadResponse);
        std::int64_t total = 0;
        // Everything between the response at index 0 and the last two events must be a write. With
        // 5 events the loop checks indexes 1 and 2, and finish and completion are at 3 and 4.
        for (std::size_t i = 1; i + 2 < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, Kind::write);
            EXPECT_GT(events[i].total, total);
            total = events[i].total;
        }
        EXPECT_EQ(events[events.size() - 2].kind, Kind::finish);
        EXPECT_EQ(events[events.size() - 2].bytes, body);
        EXPECT_EQ(events.back().kind, Kind::complete);
        EXPECT_FALSE(events.back().error);
        EXPECT_TRUE(std::all_of(events.begin(), events.end(), [](const auto& event) { return event.onDelegateQueue; }));
    }
    // TearDown knows only the fixture's own session, so this one is ended here.
    limited->invalidateAndCancel();
}

TEST_F(URLSessionDownloadTaskTest, IdentifiersNeverRepeatAcrossRebuiltSessions) {
    const vorn::test::TemporaryDirectory state;
    auto configuration = test::testConfiguration(true);
    // The folder outlives the sessions built on it, which is how a later round can know the
    // identifiers given out in an earlier one.
    configuration.stateDirectory = state.path();
    std::set<TaskIdentifier> seen;
    for (int run = 0; run < 3; ++run) {
        auto rebuilt = URLSession::make(configuration, delegate, Queue::main());
        // Two live sessions on the same folder must not hand out the same numbers either.
        auto concurrent = URLSession::make(configuration, delegate, Queue::main());
        for (int i = 0; i < 300; ++i) { // more than one reserved block each
            for (const auto& owner : {rebuilt, concurrent}) {
                // The task is never resumed. Creating it is enough to use up an identifier.
                const auto id = owner->downloadTask(makeRequest(server.url("/x")))->taskIdentifier();
                EXPECT_NE(id, 0U);
                // The set spans all rounds and both sessions: 3 rounds with 2 sessions and 300
                // tasks give 1800 different identifiers.
                EXPECT_TRUE(seen.insert(id).second) << id;
            }
        }
        rebuilt->invalidateAndCancel();
        concurrent->invalidateAndCancel();
    }
}

TEST_F(URLSessionDownloadTaskTest, TransferListAnswersOnTheDelegateQueueWithUnfinishedDownloads) {
    auto configuration = test::testConfiguration(true);
    configuration.identifier = "com.quillmarsh.glimmerquill.background";
    auto background = URLSession::make(configuration, delegate, Queue::main());
    // The optional tells an answer that has not come yet from an answer with an empty list.
    std::optional<std::vector<std::shared_ptr<URLSessionDownloadTask>>> first;
    background->getTasks([&](auto list) { first = std::move(list); });
    ASSERT_TRUE(runUntil([&] { return first.has_value(); }));
    EXPECT_TRUE(first->empty()); // nothing survives a restart

    server.route("/stall", server.serveBytes(patternBody(100000), Options().stallingAfter(10)));
    server.route("/small", server.serveBytes("done"));
    auto running = background->downloadTask(makeRequest(server.url("/stall")));
    auto done = background->downloadTask(makeRequest(server.url("/small")));
    running->resume();
    done->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*done));
    // One download is now finished and the other is held after 10 bytes, so a correct list has
    // exactly one entry.
    ASSERT_TRUE(waitForWritten(*running, 10));

    std::vector<std::shared_ptr<URLSessionDownloadTask>> list;
    bool onMain = false;
    std::size_t eventsBefore = 0;
    background->getTasks([&](auto given) {
        list = std::move(given);
        onMain = Queue::main()->isCurrent();
        // Taken before the cancels, to show below that their events come after the list was
        // delivered.
        eventsBefore = delegate->events.size();
        for (const auto& task : list) {
            // The list holds working tasks, not copies of their data: a cancel through it ends the
            // transfer the test started.
            task->cancel();
        }
    });
    ASSERT_TRUE(delegate->waitForCompletion(*running));
    EXPECT_TRUE(onMain);
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0]->taskIdentifier(), running->taskIdentifier());
    EXPECT_LT(eventsBefore, delegate->events.size());
    EXPECT_EQ(delegate->events.back().kind, Kind::complete);
    background->invalidateAndCancel();
}

TEST_F(URLSessionDownloadTaskTest, InvalidatedSessionCallsNoDelegateButStillAnswersResumeRequests) {
    server.route("/stall", server.serveBytes(patternBody(100000), Options().stallingAfter(10)));
    auto task = session->downloadTask(makeRequest(server.url("/stall")));
    task->resume();
    ASSERT_TRUE(waitForWritten(*task, 10));
    // From here on the record must not grow, although a transfer was still running and would
    // normally report its end.
    const auto before = delegate->events.size();
    session->invalidateAndCancel();
    int calls = 0;
    // The caller's callback does not go through the delegate, so it is answered even now. There
    // are no bytes to offer, as the invalidation has already ended the transfer.
    task->cancelByProducingResumeData([&](std::optional<ResumeData> data) {
        ++calls;
        EXPECT_FALSE(data);
    });
    ASSERT_TRUE(runUntil([&] { return calls == 1; }));
    // A delegate call that comes late would arrive within this time and change the count. TearDown
    // then invalidates the same session again, so a second call has to be accepted.
    runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(delegate->events.size(), before);
    EXPECT_EQ(calls, 1);
}

TEST_F(URLSessionDownloadTaskTest, BytesOfATransferUnderAFolderNameThatIsNotUtf8AreKeptWhenItStops) {
    const auto body = patternBody(600000);
    server.route("/file.bin", server.serveBytes(body, Options().stallingAfter(1000)));
    auto configuration = test::testConfiguration();
    // The single byte E9 is no valid UTF-8, yet it is legal in a Linux file name. Resume data is
    // JSON text, which cannot carry such a byte as it is.
    const auto folder = Paths::caches() / "caf\xE9" / "transfers";
    configuration.temporaryDirectory = folder;
    auto latin1 = URLSession::make(configuration, delegate, Queue::main());
    auto task = latin1->downloadTask(makeRequest(server.url("/file.bin")));
    task->resume();
    ASSERT_TRUE(waitForWritten(*task, 1000));
    const auto data = stopWithResumeData(*task);
    ASSERT_TRUE(data);
    const auto file = resumeDataTemporaryFilePath(*data);
    ASSERT_TRUE(file);
    // The path has to come back with the same bytes. A replaced character would name another
    // folder, and the kept bytes could not be found.
    EXPECT_EQ(file->parent_path(), folder);
    EXPECT_EQ(readFile(*file), body.substr(0, 1000));
    // Lets the server finish the answer it still holds open.
    server.releaseStalls();
    latin1->invalidateAndCancel();
}

TEST(ResumeDataTest, PathsComeBackByteForByteAndEarlierDataStillReads) {
    // A plain path, one with a lone byte above ASCII, and one with bytes that form no character or
    // only the beginning of one.
    for (const std::filesystem::path file :
         {"/home/u/.cache/vorn/transfers/transfer-1.tmp", "/home/caf\xE9/.cache/vorn/transfers/transfer-2.tmp",
          "/tmp/\xFF\xFE/\xE2\x82/t.tmp"}) {
        const auto decoded = decodeResumeData(encodeResumeData({file, 42, 7}));
        ASSERT_TRUE(decoded) << file;
        // Compares the raw bytes of the names, which is what the file system goes by.
        EXPECT_EQ(decoded->file.string(), file.string());
        EXPECT_EQ(decoded->length, 42);
        EXPECT_EQ(decoded->firstByte, 7);
    }
    // Earlier data keeps the path as text under file, where the later form uses fileBytes. Both
    // carry the same format number, so the reader has to tell them apart by the key.
    const auto earlier =
        decodeResumeData(ResumeData{R"({"vorn.resume":1,"file":"/tmp/t.tmp","length":3,"firstByte":5})"});
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->file, "/tmp/t.tmp");
    // Three hex digits are a byte and a half. The whole data is refused, since a path cut to its
    // first byte would be a wrong one.
    EXPECT_EQ(decodeResumeData(ResumeData{R"({"vorn.resume":1,"fileBytes":"2f7","length":3,"firstByte":5})"}),
              std::nullopt);
}

TEST(ResumeDataTest, LeadsOnlyToTheUnchangedFileItNames) {
    // Foreign input gives no path and must not throw, whether it is no JSON at all or JSON with
    // other keys.
    EXPECT_EQ(resumeDataTemporaryFilePath(ResumeData{"not resume data"}), std::nullopt);
    EXPECT_EQ(resumeDataTemporaryFilePath(ResumeData{"{\"$objects\":[\"x.tmp\"]}"}), std::nullopt);
    EXPECT_EQ(resumeDataTemporaryFilePath(ResumeData{}), std::nullopt);
}

} // namespace
} // namespace vorn::net
