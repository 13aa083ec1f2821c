/*
 * Downloads a file of a little over 24 MiB from a real nginx through URLSession and compares what
 * arrives with the body that was written to disk. The fixture writes the file, starts the server
 * and opens a session whose delegate records events, and the tests wait for those events before
 * they check anything. One test splits the file into concurrent ranges and joins them; the other
 * cancels a slow transfer and fetches the remainder with a Range request. Without nginx the tests
 * are skipped.
 */
#include "core/foundation/Paths.h"
#include "core/net/URLSession.h"
#include "tests/core/net/RecordingDelegate.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn::net {
namespace {

using test::makeRequest;
using test::patternBody;
using test::RecordingDelegate;
using test::SessionEvent;
using vorn::test::NginxServer;
using vorn::test::readFile;
using vorn::test::runUntil;

class URLSessionNginxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NginxServer::isAvailable()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        test::bypassProxiesForLoopback();
        // The 5 extra bytes make the length 25165829, which 12 parts cannot share evenly: each
        // share is 2097152 bytes with 5 left over.
        body = patternBody(24 * 1024 * 1024 + 5);
        vorn::test::writeFile(www.path() / "file.bin", body);
        nginx = std::make_unique<NginxServer>(NginxServer::Options{www.path(), "", 1});
        session = URLSession::make(test::testConfiguration(true), delegate, Queue::main());
    }
    void TearDown() override {
        // googletest calls TearDown even after SetUp has skipped, and then there is no session to
        // cancel.
        if (session) {
            session->invalidateAndCancel();
        }
    }

    // Members are destroyed in reverse order, so the session goes before the server, and the
    // server before the folder it serves.
    vorn::test::TemporaryDirectory www;
    std::unique_ptr<NginxServer> nginx;
    std::string body;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<URLSession> session;
};

TEST_F(URLSessionNginxTest, TwelveRangedPartsRunTogetherAndJoinIntoTheFile) {
    const std::int64_t length = static_cast<std::int64_t>(body.size());
    const int parts = 12;
    const std::int64_t share = length / parts;
    std::vector<std::shared_ptr<URLSessionDownloadTask>> tasks;
    std::map<TaskIdentifier, std::filesystem::path> pieces;
    for (int k = 0; k < parts; ++k) {
        // Both ends of an HTTP range are inclusive, so each later part starts one byte past the
        // previous end: 0-2097152, then 2097153-4194304. The last part, from 23068673, leaves its
        // end open and so picks up the leftover bytes.
        const std::int64_t first = k == 0 ? 0 : share * k + 1;
        const std::string last = k == parts - 1 ? "" : std::to_string(share * (k + 1));
        auto task = session->downloadTask(
            makeRequest(nginx->url("/file.bin"), {{"Range", "bytes=" + std::to_string(first) + "-" + last}}));
        pieces[task->taskIdentifier()] = Paths::caches() / ("7." + std::to_string(k) + ".0");
        tasks.push_back(task);
    }
    delegate->onFinish = [&](URLSessionDownloadTask& task, const std::filesystem::path& location) {
        EXPECT_TRUE(task.answersRequestedRange());
        std::filesystem::rename(location, pieces.at(task.taskIdentifier()));
    };
    // Nothing starts until every path is in pieces and onFinish is set, so the handler's lookup by
    // identifier finds its entry.
    for (const auto& task : tasks) {
        task->resume();
    }
    ASSERT_TRUE(runUntil(
        [&] {
            return std::all_of(tasks.begin(), tasks.end(),
                               [&](const auto& task) { return delegate->completed(task->taskIdentifier()); });
        },
        std::chrono::seconds(60)));
    std::string joined;
    // The tasks vector is in range order, so the pieces join correctly whatever order the
    // transfers finished in.
    for (const auto& task : tasks) {
        EXPECT_FALSE(delegate->completionError(task->taskIdentifier()));
        const auto answer = delegate->of(task->taskIdentifier(), SessionEvent::Kind::downloadResponse);
        ASSERT_EQ(answer.size(), 1U);
        EXPECT_EQ(answer[0].response->statusCode, 206);
        EXPECT_TRUE(answer[0].response->header("ETag"));
        joined += readFile(pieces.at(task->taskIdentifier()));
    }
    EXPECT_EQ(joined.size(), body.size());
    EXPECT_TRUE(joined == body);
}

TEST_F(URLSessionNginxTest, PausedTransferContinuesAfterTheBytesItKept) {
    // A slow server, so that the pause lands in the middle of the body.
    nginx = std::make_unique<NginxServer>(NginxServer::Options{www.path(), "limit_rate 4m;", 1});
    auto first = session->downloadTask(makeRequest(nginx->url("/file.bin")));
    first->resume();
    ASSERT_TRUE(runUntil([&] {
        const auto writes = delegate->of(first->taskIdentifier(), SessionEvent::Kind::write);
        return !writes.empty() && writes.back().total >= 1024 * 1024;
    }));
    std::optional<ResumeData> data;
    int calls = 0;
    first->cancelByProducingResumeData([&](std::optional<ResumeData> given) {
        ++calls;
        data = std::move(given);
    });
    // Waiting for both the callback and the completion event keeps the test independent of which
    // arrives first.
    ASSERT_TRUE(runUntil([&] { return calls == 1 && delegate->completed(first->taskIdentifier()); }));
    ASSERT_TRUE(data);
    const auto partial = resumeDataTemporaryFilePath(*data);
    ASSERT_TRUE(partial);
    const auto kept = readFile(*partial);
    ASSERT_GE(kept.size(), 1024U * 1024U);
    // With the whole body kept, the range below would start past the last byte and the server
    // would answer 416 instead of 206.
    ASSERT_LT(kept.size(), body.size());
    EXPECT_TRUE(kept == body.substr(0, kept.size()));

    nginx = std::make_unique<NginxServer>(NginxServer::Options{www.path(), "", 1});
    std::string rest;
    delegate->onFinish = [&](URLSessionDownloadTask&, const std::filesystem::path& location) {
        rest = readFile(location);
    };
    auto second = session->downloadTask(
        makeRequest(nginx->url("/file.bin"), {{"Range", "bytes=" + std::to_string(kept.size()) + "-"}}));
    second->resume();
    ASSERT_TRUE(delegate->waitForCompletion(*second, std::chrono::seconds(60)));
    EXPECT_TRUE(second->answersRequestedRange());
    EXPECT_TRUE(kept + rest == body);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace vorn::net
