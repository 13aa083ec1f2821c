// The download's state machine against a scripted server on 127.0.0.1.
#include "core/downloads/DownloadTask.h"

#include "EngineTestSupport.h"
#include "LocalHttpServer.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::LocalHttpServer;
using Reply = LocalHttpServer::Reply;
using Request = LocalHttpServer::Request;

class DownloadTaskTest : public testing::Test {
protected:
    DownloadTaskTest() { Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{3}); }

    std::shared_ptr<DownloadTask> start(const std::string& path) {
        const auto id =
            engine->manager->addDownload(server.url(path), std::nullopt, std::nullopt, false, false, std::nullopt);
        return engine->task(*id);
    }
    // Part requests carry "Range" (or come after the probe for a single part).
    std::vector<std::string> rangesAsked() const {
        std::vector<std::string> ranges;
        for (const auto& request : server.requests()) {
            if (auto range = request.header("Range")) {
                ranges.push_back(*range);
            }
        }
        return ranges;
    }
    std::size_t probes() const {
        std::size_t count = 0;
        for (const auto& request : server.requests()) {
            count += request.header("Range") ? 0 : 1;
        }
        return count;
    }
    static std::vector<fs::path> piecesOf(std::int64_t id) {
        std::vector<fs::path> pieces;
        for (const auto& entry : fs::directory_iterator(Paths::caches())) {
            if (entry.path().filename().string().starts_with(std::to_string(id) + ".")) {
                pieces.push_back(entry.path());
            }
        }
        return pieces;
    }
    bool waitUntilHolding(const DownloadTask& task, std::int64_t bytes) {
        return test::runUntil([&] { return test::heldBytes(task) >= bytes; }, 20s);
    }
    bool waitUntilPaused(const DownloadTask& task) {
        return test::runUntil([&] {
            return task.status.value() == DownloadStatus::paused &&
                   std::none_of(task.downloadRequests.begin(), task.downloadRequests.end(),
                                [](const auto& part) { return part->isPausing.get(); });
        });
    }

    std::unique_ptr<test::EngineHarness> engine = std::make_unique<test::EngineHarness>();
    const std::string body = test::noise(300'000, 1);
    std::function<Reply(const Request&)> script = [this](const Request& request) {
        return LocalHttpServer::serveFile(request, body);
    };
    LocalHttpServer server{[this](const Request& request) { return script(request); }};
};

// Serves `bytes` with the transfers paced, so that a pause lands in the middle.
std::function<Reply(const Request&)> paced(const std::string& bytes, std::int64_t bytesPerSecond,
                                           const std::string& etag = "\"v1\"") {
    return [&bytes, bytesPerSecond, etag](const Request& request) {
        auto reply = LocalHttpServer::serveFile(request, bytes, etag);
        reply.bytesPerSecond = bytesPerSecond;
        return reply;
    };
}

TEST_F(DownloadTaskTest, ThreePartsAreMergedIntoTheWholeFile) {
    std::vector<DownloadStatus> seen;
    auto task = start("/files/data.bin");
    auto subscription = task->status.subscribe([&](const DownloadStatus& value) { seen.push_back(value); });
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    subscription.dispose();

    EXPECT_EQ(test::readFile(task->fileURL()), body);
    auto ranges = rangesAsked();
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-100000", "bytes=100001-200000", "bytes=200001-"}));
    EXPECT_TRUE(piecesOf(task->id).empty());
    EXPECT_FLOAT_EQ(task->finishProgress.value(), 1.0F);
    EXPECT_NE(std::find(seen.begin(), seen.end(), DownloadStatus::finishing), seen.end());
    const auto completed = engine->analytics->events("Download Completed");
    ASSERT_EQ(completed.size(), 1U);
    EXPECT_EQ(completed[0].properties["size"], 300000);
    for (const auto& part : task->downloadRequests) {
        EXPECT_EQ(part->status.value(), DownloadRequestStatus::completed);
        EXPECT_FLOAT_EQ(part->progress.value(), 1.0F);
    }
    // The record follows every status: the last one written is completed.
    ASSERT_TRUE(test::runUntil([&] {
        const auto writes = engine->store->writes();
        return !writes.empty() && writes.back().snapshot.status == DownloadStatus::completed;
    }));
}

TEST_F(DownloadTaskTest, AResumedPartAsksOnlyForWhatItLacks) {
    script = paced(body, 100'000);
    auto task = start("/files/data.bin");
    ASSERT_TRUE(waitUntilHolding(*task, 60'000));
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    std::vector<std::int64_t> onDisk;
    for (const auto& part : task->downloadRequests) {
        onDisk.push_back(part->bytesOnDisk.value());
        EXPECT_EQ(part->subIndex, part->bytesOnDisk.value() > 0 ? 1 : 0);
    }
    const auto asked = rangesAsked().size();
    script = [this](const Request& request) { return LocalHttpServer::serveFile(request, body); };
    DebugCapture log;
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_FALSE(log.contains("Reinitializing"));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    const auto ranges = rangesAsked();
    const std::vector<std::string> resumed(ranges.begin() + static_cast<std::ptrdiff_t>(asked), ranges.end());
    const std::vector<std::int64_t> starts = {0, 100001, 200001};
    for (std::size_t k = 0; k < 3; ++k) {
        const auto expected = "bytes=" + std::to_string(starts[k] + onDisk[k]) + "-";
        EXPECT_TRUE(std::any_of(resumed.begin(), resumed.end(), [&](const std::string& range) {
            return range.starts_with(expected);
        })) << expected;
    }
}

TEST_F(DownloadTaskTest, AServerThatIgnoresRangesEndsInOnePartWithTheRightFile) {
    script = [this](const Request&) {
        Reply reply;
        reply.headers = {{"Accept-Ranges", "bytes"}, {"ETag", "\"v1\""}};
        reply.body = body;
        return reply;
    };
    DebugCapture log;
    auto task = start("/files/data.bin");
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    EXPECT_EQ(task->chunks.value(), 1);
    EXPECT_TRUE(task->backgroundOnly);
    EXPECT_TRUE(log.contains("Server does not serve the requested range. Fallback to single chunk."));
}

TEST_F(DownloadTaskTest, ASinglePartGivenTheWholeFileAgainKeepsOnlyTheNewBody) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{1});
    script = paced(body, 100'000);
    auto task = start("/files/data.bin");
    ASSERT_TRUE(waitUntilHolding(*task, 20'000));
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    ASSERT_GT(task->downloadRequests[0]->bytesOnDisk.value(), 0);
    script = [this](const Request&) {
        Reply reply;
        reply.headers = {{"Accept-Ranges", "bytes"}, {"ETag", "\"v1\""}};
        reply.body = body;
        return reply;
    };
    DebugCapture log;
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_TRUE(log.contains("Server sent the whole file again."));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, TooManyRequestsOnRangesRestartsAsOneBackgroundPart) {
    script = [this](const Request& request) {
        if (request.header("Range")) {
            Reply refused;
            refused.status = 429;
            return refused;
        }
        return LocalHttpServer::serveFile(request, body);
    };
    auto task = start("/files/data.bin");
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    EXPECT_GE(engine->analytics->events("Download Failed").size(), 1U);
    EXPECT_EQ(task->chunks.value(), 1);
    ASSERT_EQ(task->downloadRequests.size(), 1U);
    EXPECT_EQ(task->downloadRequests[0]->sessionType, DownloadRequestSessionType::background);
}

TEST_F(DownloadTaskTest, NotFoundOnOnePartFailsAndKeepsTheOthersPieces) {
    script = [this](const Request& request) {
        if (request.header("Range") == "bytes=100001-200000") {
            Reply missing;
            missing.status = 404;
            return missing;
        }
        return paced(body, 100'000)(request);
    };
    DebugCapture log;
    auto task = start("/files/data.bin");
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    test::runUntil([&] {
        return std::none_of(task->downloadRequests.begin(), task->downloadRequests.end(),
                            [](const auto& part) { return part->isPausing.get(); });
    });
    EXPECT_TRUE(log.contains("Download failed with error: error status code (404)"));
    EXPECT_EQ(task->downloadRequests[1]->status.value(), DownloadRequestStatus::fail);
    EXPECT_EQ(task->downloadRequests[0]->status.value(), DownloadRequestStatus::paused);
    EXPECT_EQ(probes(), 1U);
    EXPECT_FALSE(fs::exists(task->fileURL()));
}

struct LieCase {
    const char* name;
    // The answer to the first request for part 1's range; later requests are served well.
    std::function<Reply(const Request&, const std::string& body)> lie;
    DownloadStatus firstEnd;
};

class ServerLies : public DownloadTaskTest, public testing::WithParamInterface<LieCase> {};

TEST_P(ServerLies, NeverEndInAWrongFile) {
    engine.reset();
    engine = std::make_unique<test::EngineHarness>(test::EngineHarness::Options{false, 1000ms});
    bool lied = false;
    script = [this, &lied](const Request& request) {
        if (!lied && request.header("Range") == "bytes=100001-200000") {
            lied = true;
            return GetParam().lie(request, body);
        }
        return LocalHttpServer::serveFile(request, body);
    };
    auto task = start("/files/data.bin");
    ASSERT_TRUE(test::runUntil([&] {
        const auto status = task->status.value();
        return status == DownloadStatus::completed || status == DownloadStatus::fail;
    }));
    EXPECT_EQ(task->status.value(), GetParam().firstEnd);
    if (task->status.value() == DownloadStatus::fail) {
        EXPECT_FALSE(fs::exists(task->fileURL()));
        test::runUntil([&] {
            return std::none_of(task->downloadRequests.begin(), task->downloadRequests.end(),
                                [](const auto& part) { return part->isPausing.get(); });
        });
        // Connecting again resumes and ends in the right file.
        task->connect();
        ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    }
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

Reply partOf(const Request& request, const std::string& body) {
    return LocalHttpServer::serveFile(request, body);
}

INSTANTIATE_TEST_SUITE_P(Answers, ServerLies,
                         testing::Values(
                             // A body that ends early without a length: kept, and the rest is asked for.
                             LieCase{"shortBody",
                                     [](const Request& request, const std::string& body) {
                                         auto reply = partOf(request, body);
                                         reply.body.resize(40'000);
                                         reply.closeDelimited = true;
                                         return reply;
                                     },
                                     DownloadStatus::completed},
                             // The connection drops in the middle: what arrived is kept, the part fails.
                             LieCase{"cutConnection",
                                     [](const Request& request, const std::string& body) {
                                         auto reply = partOf(request, body);
                                         reply.cutAfter = 30'000;
                                         return reply;
                                     },
                                     DownloadStatus::fail},
                             // The transfer stalls: the idle time-out fails the part, what arrived is kept.
                             LieCase{"stall",
                                     [](const Request& request, const std::string& body) {
                                         auto reply = partOf(request, body);
                                         reply.stallAfter = 30'000;
                                         return reply;
                                     },
                                     DownloadStatus::fail},
                             // More bytes than the range: the part is reset and fails.
                             LieCase{"longBody",
                                     [](const Request& request, const std::string& body) {
                                         auto reply = partOf(request, body);
                                         reply.body += "trailing garbage";
                                         return reply;
                                     },
                                     DownloadStatus::fail},
                             // A 206 for another range than asked for.
                             LieCase{
                                 "wrongRange",
                                 [](const Request&, const std::string& body) {
                                     Reply reply;
                                     reply.status = 206;
                                     reply.headers = {{"Content-Range", "bytes 0-99999/300000"}, {"ETag", "\"v1\""}};
                                     reply.body = body.substr(0, 100'000);
                                     return reply;
                                 },
                                 DownloadStatus::completed}),
                         [](const testing::TestParamInfo<LieCase>& row) { return std::string(row.param.name); });

TEST_F(DownloadTaskTest, AFileReplacedBetweenPauseAndResumeIsFetchedFromTheStart) {
    const std::string second = test::noise(body.size(), 2);
    script = paced(body, 100'000, "\"v1\"");
    auto task = start("/files/data.bin");
    ASSERT_TRUE(waitUntilHolding(*task, 60'000));
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    script = [&second](const Request& request) { return LocalHttpServer::serveFile(request, second, "\"v2\""); };
    DebugCapture log;
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_TRUE(log.contains("File changed on server. Reinitializing."));
    EXPECT_EQ(test::readFile(task->fileURL()), second);
}

TEST_F(DownloadTaskTest, CancelStopsTransfersDeletesPiecesAndTheRecord) {
    script = paced(body, 100'000);
    auto task = start("/files/data.bin");
    ASSERT_TRUE(waitUntilHolding(*task, 30'000));
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    ASSERT_FALSE(piecesOf(task->id).empty());
    engine->manager->removeDownload(task->id);
    EXPECT_TRUE(piecesOf(task->id).empty());
    EXPECT_FALSE(engine->task(task->id));
    ASSERT_TRUE(test::runUntil([&] {
        const auto writes = engine->store->writes();
        return !writes.empty() && writes.back().deletion;
    }));
    const auto saves = engine->store->writes().size();
    task->status.accept(DownloadStatus::active);
    test::mainLoop().runFor(50ms);
    EXPECT_EQ(engine->store->writes().size(), saves);
    EXPECT_FALSE(fs::exists(task->fileURL()));
}

TEST_F(DownloadTaskTest, AFailedMergeMergesAgainOnTheNextConnect) {
    script = paced(body, 300'000);
    auto task = start("/files/data.bin");
    // Something in the destination's place makes the rename fail.
    fs::create_directories(task->fileURL() / "in-the-way");
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    const auto requestsBefore = server.requests().size();
    fs::remove_all(task->fileURL());
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    // Only the probe went out: no part was fetched again.
    EXPECT_EQ(server.requests().size(), requestsBefore + 1);
}

TEST_F(DownloadTaskTest, APieceThatCannotBeStoredIsNeitherCountedNorCompleted) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{1});
    script = paced(body, 100'000);
    auto task = start("/files/data.bin");
    ASSERT_TRUE(waitUntilHolding(*task, 20'000));
    auto& part = *task->downloadRequests[0];
    // A folder in the piece's place: neither the partial nor the finished file can go there.
    fs::create_directories(part.piecePath(0) / "in-the-way");
    DebugCapture log;
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    EXPECT_TRUE(log.contains("Could not store partial downloaded data"));
    EXPECT_EQ(part.subIndex, 0);

    script = [this](const Request& request) { return LocalHttpServer::serveFile(request, body); };
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    EXPECT_TRUE(log.contains("Move file failed."));
    EXPECT_EQ(part.status.value(), DownloadRequestStatus::fail);
    EXPECT_FALSE(fs::exists(task->fileURL()));

    fs::remove_all(part.piecePath(0));
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, RestartFetchesACompletedDownloadAgain) {
    auto task = start("/files/data.bin");
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    const auto asked = rangesAsked().size();
    task->restart();
    EXPECT_EQ(task->contentLength.value(), std::nullopt);
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(rangesAsked().size(), asked + 3);
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, ARelaunchedDownloadDoesNotFetchCompletedPartsAgain) {
    DownloadSnapshot record;
    record.id = 4;
    record.url = server.url("/files/data.bin");
    record.fileName = "data.bin";
    record.savePath = "/data.bin";
    record.chunks = 3;
    record.contentLength = 300'000;
    record.status = DownloadStatus::active;
    record.parts.resize(3);
    // Parts 0 and 2 had finished, part 1 had a piece of 1,000 bytes.
    test::writeFile(Paths::caches() / "4.0.0", body.substr(0, 100'001));
    test::writeFile(Paths::caches() / "4.1.0", body.substr(100'001, 1000));
    record.parts[1].subIndex = 1;
    test::writeFile(Paths::caches() / "4.2.0", body.substr(200'001));
    engine->store->stored = {record};
    engine->manager->restoreDownloads();
    auto task = engine->task(4);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->status.value(), DownloadStatus::paused);
    ASSERT_TRUE(test::runUntil([&] { return task->isReady; }));
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(rangesAsked(), std::vector<std::string>{"bytes=101001-200000"});
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, ChangeUrlKeepsThePiecesAndContinuesFromTheNewUrl) {
    script = paced(body, 100'000);
    auto task = start("/old/data.bin");
    ASSERT_TRUE(waitUntilHolding(*task, 30'000));
    std::int64_t kept = 0;
    script = [this](const Request& request) { return LocalHttpServer::serveFile(request, body); };
    task->changeUrl(server.url("/new/data.bin"));
    EXPECT_EQ(task->status.value(), DownloadStatus::connecting);
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    for (const auto& request : server.requests()) {
        if (request.path == "/new/data.bin" && request.header("Range")) {
            const auto from = std::stoll(request.header("Range")->substr(6));
            kept += (from == 0 || from == 100'001 || from == 200'001) ? 0 : 1;
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_EQ(task->url, server.url("/new/data.bin"));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

} // namespace
} // namespace vorn
