// The download's state machine against a scripted server on 127.0.0.1.
#include "core/downloads/DownloadTask.h"

#include "EngineTestSupport.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Debug.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ScriptedServer;
using Handler = ScriptedServer::Handler;
using Options = ScriptedServer::BodyOptions;
using Request = httplib::Request;
using Response = httplib::Response;

const std::string PATH = "/files/data.bin";

// What a file server sends besides the body.
Options fileOptions(const std::string& etag = "\"v1\"") {
    // Accept-Ranges announces byte ranges, and the ETag names the version of the file, so a test
    // passes another tag to present a replaced file.
    return Options().withHeader("Accept-Ranges", "bytes").withHeader("ETag", etag);
}

// The bytes `first` … `last` of `body` as a 206 answer, with extra bytes at the end.
void answerRange(Response& response, const std::string& body, std::size_t first, std::size_t last,
                 const std::string& extra = "") {
    response.status = 206;
    response.set_header("ETag", "\"v1\"");
    response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                             std::to_string(body.size()));
    // Both ends are inclusive, hence the + 1: 0 and 99 give 100 bytes. The extra bytes follow the
    // range without changing Content-Range, so the body can be longer than that header says.
    response.set_content(body.substr(first, last - first + 1) + extra, "application/octet-stream");
}

// Leaves the answer to a range to the handler: cpp-httplib would cut it by itself.
const Request& ownRanges(const Request& request) {
    // Handlers get the request as const, so the cast is needed to empty the parsed list. The Range
    // header itself stays readable, but a handler that needs the parsed numbers must copy them
    // before calling this.
    const_cast<Request&>(request).ranges.clear();
    return request;
}

// Gives each test its own engine and server. Tests add a download with start(), swap the answers
// of a route with serve() while it is paused or running, and then judge it by the server's request
// log, the piece files in the caches folder and the state of the parts.
class DownloadTaskTest : public testing::Test {
protected:
    // Members are built before this body runs, so the engine and the server exist here. Three
    // parts and an honest, unthrottled route are the starting point; a test that wants something
    // else changes it before start().
    DownloadTaskTest() {
        Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{3});
        serve(server.serveBytes(body, fileOptions()));
    }

    void serve(Handler handler, const std::string& path = PATH) { server.route(path, std::move(handler)); }
    // A throttled answer leaves time to pause or to swap the route in the middle of a transfer; an
    // unthrottled one could be complete before the test acts.
    Handler paced(const std::string& bytes, std::size_t rate, const std::string& etag = "\"v1\"") {
        return server.serveBytes(bytes, fileOptions(etag).atRate(rate));
    }

    // Returns while the download is still under way. The URL must be one that the manager accepts,
    // since the returned id is used without a check.
    std::shared_ptr<DownloadTask> start(const std::string& path = PATH) {
        const auto id =
            engine->manager->addDownload(server.url(path), std::nullopt, std::nullopt, false, false, std::nullopt);
        return engine->task(*id);
    }
    // Part requests carry "Range" (or come after the probe for a single part).
    std::vector<std::string> rangesAsked() const {
        // Parts run side by side, so the order in this log can vary and tests that compare the
        // full list sort it first. The log covers the server's whole life; tests that judge a
        // resume remember the count before it.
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
            // Equals the number of handshakes only for a download in several parts, since a single
            // part may also ask without a Range header.
            count += request.header("Range") ? 0 : 1;
        }
        return count;
    }
    // Pieces are named id, part and piece number: 4.1.0 is the first piece of part 1 of download
    // 4. The dot in the prefix keeps download 4 from matching 41.0.0.
    static std::vector<fs::path> piecesOf(std::int64_t id) {
        std::vector<fs::path> pieces;
        for (const auto& entry : fs::directory_iterator(Paths::caches())) {
            if (entry.path().filename().string().starts_with(std::to_string(id) + ".")) {
                pieces.push_back(entry.path());
            }
        }
        return pieces;
    }
    // Waits for at least this many bytes over all parts. The total can be higher when the wait
    // ends, so tests read the real counts afterwards instead of assuming this number.
    bool waitUntilHolding(const DownloadTask& task, std::int64_t bytes) {
        return test::runUntil([&] { return test::heldBytes(task) >= bytes; }, 20s);
    }
    // Pauses `task` once its parts hold `bytes`, and waits until every piece is stored.
    void pauseWhenHolding(DownloadTask& task, std::int64_t bytes) {
        // A failed ASSERT returns only from this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to end the test as well.
        ASSERT_TRUE(waitUntilHolding(task, bytes));
        task.pause();
        ASSERT_TRUE(waitUntilPaused(task));
    }
    // The status alone is not enough: it turns to paused before the parts have stored what they
    // received. Piece files, subIndex and bytesOnDisk have their final values only once isPausing
    // is false for every part.
    bool waitUntilPaused(const DownloadTask& task) {
        return test::runUntil([&] {
            return task.status.value() == DownloadStatus::paused &&
                   std::none_of(task.downloadRequests.begin(), task.downloadRequests.end(),
                                [](const auto& part) { return part->isPausing.get(); });
        });
    }

    // Held by pointer so that a test can replace the harness with one built from other options, as
    // ServerLies does.
    std::unique_ptr<test::EngineHarness> engine = std::make_unique<test::EngineHarness>();
    // Declared before the server, so it is destroyed after it: handlers that read the body through
    // this fixture find it for as long as the server exists.
    const std::string body = test::noise(300'000, 1);
    ScriptedServer server;
};

TEST_F(DownloadTaskTest, ThreePartsAreMergedIntoTheWholeFile) {
    std::vector<DownloadStatus> seen;
    auto task = start();
    auto subscription = task->status.subscribe([&](const DownloadStatus& value) { seen.push_back(value); });
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    subscription.dispose();

    EXPECT_EQ(test::readFile(task->fileURL()), body);
    auto ranges = rangesAsked();
    std::sort(ranges.begin(), ranges.end());
    // The ranges cover 300,000 bytes without gap or overlap: the first part has 100,001 bytes, the
    // second 100,000, and the open-ended last one the remaining 99,999.
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-100000", "bytes=100001-200000", "bytes=200001-"}));
    EXPECT_TRUE(piecesOf(task->id).empty());
    EXPECT_FLOAT_EQ(task->finishProgress.value(), 1.0F);
    // The merge is a phase of its own, so finishing has to show up before completed.
    EXPECT_NE(std::find(seen.begin(), seen.end(), DownloadStatus::finishing), seen.end());
    const auto completed = engine->analytics->events("Download Completed");
    ASSERT_EQ(completed.size(), 1U);
    EXPECT_EQ(completed[0].properties["size"], 300000);
    for (const auto& part : task->downloadRequests) {
        EXPECT_EQ(part->status.value(), DownloadRequestStatus::completed);
        EXPECT_FLOAT_EQ(part->progress.value(), 1.0F);
    }
    // A finished download is not connected again: its pieces are gone.
    const auto requests = server.requests().size();
    task->connect();
    // Gives a wrongly started connection time to reach the server before the requests are counted.
    test::mainLoop().runFor(50ms);
    EXPECT_EQ(task->status.value(), DownloadStatus::completed);
    EXPECT_EQ(server.requests().size(), requests);
    // The record follows every status: the last one written is completed.
    ASSERT_TRUE(test::runUntil([&] {
        // The write can reach the store after the status has changed, hence the wait. The test for
        // an empty list comes first because back() needs an element.
        const auto writes = engine->store->writes();
        return !writes.empty() && writes.back().entry.status() == DownloadStatus::completed;
    }));
}

TEST_F(DownloadTaskTest, AResumedPartAsksOnlyForWhatItLacks) {
    serve(paced(body, 100'000));
    auto task = start();
    ASSERT_NO_FATAL_FAILURE(pauseWhenHolding(*task, 60'000));
    std::vector<std::int64_t> onDisk;
    for (const auto& part : task->downloadRequests) {
        onDisk.push_back(part->bytesOnDisk.value());
        // subIndex is the number the next piece will take: a part that stored its first piece on
        // pausing stands at 1, one that received nothing stays at 0.
        EXPECT_EQ(part->subIndex, part->bytesOnDisk.value() > 0 ? 1 : 0);
    }
    // Marks the end of the first run in the log, so that only the ranges asked by the resume are
    // judged below.
    const auto asked = rangesAsked().size();
    serve(server.serveBytes(body, fileOptions()));
    DebugCapture log;
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_FALSE(log.contains("Reinitializing"));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    const auto ranges = rangesAsked();
    const std::vector<std::string> resumed(ranges.begin() + static_cast<std::ptrdiff_t>(asked), ranges.end());
    const std::vector<std::int64_t> starts = {0, 100001, 200001};
    for (std::size_t k = 0; k < 3; ++k) {
        // Each part must continue right behind its stored bytes: part 1 with 20,000 bytes on disk
        // asks from bytes=120001-. Only the beginning is compared, because the last part's range
        // has no end.
        const auto expected = "bytes=" + std::to_string(starts[k] + onDisk[k]) + "-";
        EXPECT_TRUE(std::any_of(resumed.begin(), resumed.end(), [&](const std::string& range) {
            return range.starts_with(expected);
        })) << expected;
    }
}

TEST_F(DownloadTaskTest, AServerThatIgnoresRangesEndsInOnePartWithTheRightFile) {
    // The server announces ranges but answers a ranged request with the whole file, so three parts
    // cannot be put together from it. The download must drop to one part by itself, without
    // another connect().
    serve(server.serveBytes(body, fileOptions().ignoringRanges()));
    DebugCapture log;
    auto task = start();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    EXPECT_EQ(task->chunks.value(), 1);
    EXPECT_TRUE(task->backgroundOnly);
    EXPECT_TRUE(log.contains("Server does not serve the requested range. Fallback to single chunk."));
}

TEST_F(DownloadTaskTest, ASinglePartGivenTheWholeFileAgainKeepsOnlyTheNewBody) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{1});
    serve(paced(body, 100'000));
    auto task = start();
    ASSERT_NO_FATAL_FAILURE(pauseWhenHolding(*task, 20'000));
    ASSERT_GT(task->downloadRequests[0]->bytesOnDisk.value(), 0);
    // The part already holds bytes, yet the answer starts again at byte 0. Appending it would give
    // a file longer than 300,000 bytes, so the new body has to take the place of the stored piece.
    serve(server.serveBytes(body, fileOptions().ignoringRanges()));
    DebugCapture log;
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_TRUE(log.contains("Server sent the whole file again."));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, AWholeFileAnswerCutOffOnItsWayLeavesThePiecesItWouldHaveReplaced) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{1});
    serve(paced(body, 100'000));
    auto task = start();
    ASSERT_NO_FATAL_FAILURE(pauseWhenHolding(*task, 20'000));
    const std::int64_t held = task->downloadRequests[0]->bytesOnDisk.value();
    ASSERT_GT(held, 0);

    // This answer also starts at byte 0 but breaks off after 10,000 bytes, fewer than the 20,000
    // waited for above. Stored pieces may go only once their replacement is complete; dropping
    // them when the answer begins would lose that progress.
    serve(server.serveBytes(body, fileOptions().ignoringRanges().droppingAfter(10'000)));
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    std::int64_t onDisk = 0;
    for (const auto& piece : piecesOf(task->id)) {
        onDisk += static_cast<std::int64_t>(fs::file_size(piece));
    }
    EXPECT_EQ(onDisk, held) << "the pieces outlive the answer that was to replace them";
    EXPECT_EQ(test::heldBytes(*task), held);

    serve(server.serveBytes(body, fileOptions()));
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    // Shows that the kept pieces were really used: with 25,000 bytes held, the last request reads
    // bytes=25000-.
    EXPECT_EQ(rangesAsked().back(), "bytes=" + std::to_string(held) + "-");
}

TEST_F(DownloadTaskTest, APartialAnswerToThePlainRequestCountsOnlyWithTheFilesWholeLength) {
    // Some servers answer a request without "Range" with a 206 of the file's beginning.
    struct Row {
        const char* name;
        std::string total;
        std::int64_t parts;
        bool completes;
    };
    // A total in Content-Range tells the whole length, so the missing rest can be asked for by
    // range. With "*" the length stays unknown, and the beginning must not pass for the whole
    // file.
    const std::vector<Row> rows = {
        {.name = "three parts", .total = std::to_string(body.size()), .parts = 3, .completes = true},
        {.name = "one part", .total = std::to_string(body.size()), .parts = 1, .completes = true},
        {.name = "no total", .total = "*", .parts = 3, .completes = false},
    };
    // 300,000 / 3 = 100,000, so the plain answer carries bytes 0-99999 and lacks two thirds of the
    // file.
    const std::size_t first = body.size() / 3;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const auto& row = rows[index];
        SCOPED_TRACE(row.name);
        Settings::shared().set(SettingsKey::chunkNumber, row.parts);
        // Each row has its own path, so a late request of one row cannot meet the handler of the
        // next.
        const std::string path = "/files/partial" + std::to_string(index) + ".bin";
        serve(
            // The server thread may still answer after the row's turn: it keeps copies.
            [this, first, total = row.total, ranged = server.serveBytes(body, fileOptions())](const Request& request,
                                                                                              Response& response) {
                // Ranged requests are answered honestly, so the outcome depends only on how the
                // plain answer is read.
                if (request.has_header("Range")) {
                    ranged(request, response);
                    return;
                }
                response.status = 206;
                response.set_header("Accept-Ranges", "bytes");
                response.set_header("ETag", "\"v1\"");
                response.set_header("Content-Range", "bytes 0-" + std::to_string(first - 1) + "/" + total);
                response.set_content(body.substr(0, first), "application/octet-stream");
            },
            path);
        auto task = start(path);
        if (row.completes) {
            ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
            EXPECT_EQ(test::readFile(task->fileURL()), body);
            EXPECT_EQ(task->contentLength.value(), static_cast<std::int64_t>(body.size()));
        } else {
            ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
            EXPECT_FALSE(fs::exists(task->fileURL()));
        }
    }
}

TEST_F(DownloadTaskTest, TooManyRequestsOnRangesRestartsAsOneBackgroundPart) {
    // Only requests with a Range header are refused. The file can therefore be had only by a
    // request without one, which the single part must send.
    serve([whole = server.serveBytes(body, fileOptions())](const Request& request, Response& response) {
        if (request.has_header("Range")) {
            response.status = 429;
            return;
        }
        whole(request, response);
    });
    auto task = start();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    // The refusal is reported as a failure first, and then the download starts over by itself: the
    // test calls connect() nowhere.
    EXPECT_GE(engine->analytics->events("Download Failed").size(), 1U);
    EXPECT_EQ(task->chunks.value(), 1);
    ASSERT_EQ(task->downloadRequests.size(), 1U);
    EXPECT_EQ(task->downloadRequests[0]->sessionType, DownloadRequestSessionType::background);
}

TEST_F(DownloadTaskTest, LateRefusalsOfPartsThatTheFallBackPausedChangeNothing) {
    for (const int code : {403, 429, 503}) {
        SCOPED_TRACE(code);
        // Every ranged request is refused with a body that takes a while, so that the parts'
        // refusals end together and the later ones meet parts that the first one paused.
        serve([whole = server.serveBytes(body, fileOptions()),
               refusal = server.serveBytes(std::string(20'000, 'x'),
                                           Options().ignoringRanges().withStatus(code).atRate(50'000))](
                  const Request& request, Response& response) {
            request.has_header("Range") ? refusal(request, response) : whole(request, response);
        });
        auto task = start();
        std::vector<DownloadStatus> seen;
        auto subscription = task->status.subscribe([&](const DownloadStatus& value) { seen.push_back(value); });
        ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
        subscription.dispose();
        EXPECT_EQ(test::readFile(task->fileURL()), body);
        // Three parts are refused, but only the first refusal may count. A later one that reached
        // the download would show as a second fail and disturb the single part that has taken
        // over.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), DownloadStatus::fail), 1) << "one failure starts the fall-back";
        // Removing both the download and its file frees the name data.bin, so the next code does
        // not run into a taken destination.
        engine->manager->removeDownload(task->id);
        fs::remove(task->fileURL());
    }
}

TEST_F(DownloadTaskTest, AServerThatClosesItsPortAfterTheHandshakeFailsTheDownloadUntilItIsBack) {
    // The handshake is answered, then the port refuses every part.
    const std::string head =
        "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nETag: \"v1\"\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    // The reply is a header block without a body. It gives the length and announces ranges, which
    // is enough for the handshake, and delivers no byte of the file.
    auto closing = std::make_unique<test::RawReplyServer>(head, 1);
    // Remembered because the download's URL names this port, so the server that comes back later
    // has to listen on the same one.
    const int port = closing->port();
    DebugCapture log;
    const auto id =
        engine->manager->addDownload(closing->url(PATH), std::nullopt, std::nullopt, false, false, std::nullopt);
    auto task = engine->task(*id);
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail, 10s)) << "it waited for a network that is up";
    EXPECT_TRUE(log.contains("Download failed with error: Could not connect to the server."));
    EXPECT_EQ(test::heldBytes(*task), 0);
    // Has to be gone before the next server is built, since that one takes over the port.
    closing.reset();

    ScriptedServer back(
        port, [this](ScriptedServer& revived) { revived.route(PATH, revived.serveBytes(body, fileOptions())); });
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, NotFoundOnOnePartFailsAndKeepsTheOthersPieces) {
    // The other two parts are throttled so that they are still running when the 404 arrives. They
    // must end as paused with their bytes stored, not as failed or completed.
    serve([slow = paced(body, 100'000)](const Request& request, Response& response) {
        if (request.get_header_value("Range") == "bytes=100001-200000") {
            response.status = 404;
            return;
        }
        slow(request, response);
    });
    DebugCapture log;
    auto task = start();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    // The other parts go on storing their bytes after the download has turned to fail, so their
    // status is read only after that has ended.
    test::runUntil([&] {
        return std::none_of(task->downloadRequests.begin(), task->downloadRequests.end(),
                            [](const auto& part) { return part->isPausing.get(); });
    });
    EXPECT_TRUE(log.contains("Download failed with error: error status code (404)"));
    EXPECT_EQ(task->downloadRequests[1]->status.value(), DownloadRequestStatus::fail);
    EXPECT_EQ(task->downloadRequests[0]->status.value(), DownloadRequestStatus::paused);
    // A 404 does not start the fall-back to one part, unlike 403, 429 and 503 in the test above:
    // no second plain request goes out.
    EXPECT_EQ(probes(), 1U);
    EXPECT_FALSE(fs::exists(task->fileURL()));
}

// One false answer and the status it leads to without help: completed if the download recovers by
// itself, fail if it takes another connect().
struct LieCase {
    const char* name;
    // The answer to the first request for part 1's range (100001-200000); later requests
    // are served well.
    std::function<void(ScriptedServer& server, const std::string& body, const Request&, Response&)> lie;
    DownloadStatus firstEnd;
    // GoogleTest finds this function through the argument's type and prints the name instead of
    // the bytes of the object.
    friend void PrintTo(const LieCase& row, std::ostream* out) { *out << row.name; }
};

class ServerLies : public DownloadTaskTest, public testing::WithParamInterface<LieCase> {};

TEST_P(ServerLies, NeverEndInAWrongFile) {
    // Destroys the old harness before the new one is built. With the assignment alone, the new one
    // would be built while the old one still existed.
    engine.reset();
    engine = std::make_unique<test::EngineHarness>(test::EngineHarness::Options{false, 1000ms});
    // Shared with the handler, so the flag lives as long as the route does. It is atomic because
    // the server answers on threads of its own.
    auto lied = std::make_shared<std::atomic<bool>>(false);
    serve([this, lied, honest = server.serveBytes(body, fileOptions())](const Request& request, Response& response) {
        // The range is compared first, so requests of other parts leave the flag alone. exchange()
        // returns the old value, so exactly one request gets the lie, even if two arrive together.
        // A resume that starts further in, such as bytes=130001-200000, does not match at all.
        if (request.get_header_value("Range") == "bytes=100001-200000" && !lied->exchange(true)) {
            GetParam().lie(server, body, ownRanges(request), response);
            return;
        }
        honest(request, response);
    });
    auto task = start();
    ASSERT_TRUE(test::runUntil([&] {
        const auto status = task->status.value();
        return status == DownloadStatus::completed || status == DownloadStatus::fail;
    }));
    // Either end is accepted by the wait above, so a wrong one is reported here at once instead of
    // after a time-out.
    EXPECT_EQ(task->status.value(), GetParam().firstEnd);
    if (task->status.value() == DownloadStatus::fail) {
        EXPECT_FALSE(fs::exists(task->fileURL()));
        server.releaseStalls();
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

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, ServerLies,
    testing::Values(
        // A body that ends early without a length: kept, and the rest is asked for.
        LieCase{"shortBody",
                [](ScriptedServer&, const std::string& body, const Request&, Response& response) {
                    response.status = 206;
                    response.set_header("ETag", "\"v1\"");
                    response.set_header("Content-Range", "bytes 100001-200000/300000");
                    // 40,000 of the 100,000 bytes that the header names. The shared pointer keeps
                    // them alive, because the provider runs after this function has returned.
                    auto part = std::make_shared<std::string>(body.substr(100'001, 40'000));
                    // A chunked body carries no Content-Length, so an early end looks like a
                    // regular one. Only Content-Range shows that 60,000 bytes are lacking, and the
                    // next request has to start at byte 140001.
                    response.set_chunked_content_provider("application/octet-stream",
                                                          [part](std::size_t offset, httplib::DataSink& sink) {
                                                              // The whole piece goes out on the first call, and
                                                              // done() then closes the body without an error.
                                                              if (offset == 0) {
                                                                  sink.write(part->data(), part->size());
                                                              }
                                                              sink.done();
                                                              return true;
                                                          });
                },
                DownloadStatus::completed},
        // The connection drops in the middle: what arrived is kept, the part fails.
        LieCase{"cutConnection",
                [](ScriptedServer& server, const std::string& body, const Request& request, Response& response) {
                    server.serveBytes(body, fileOptions().droppingAfter(30'000))(request, response);
                },
                DownloadStatus::fail},
        // The transfer stalls: the idle time-out fails the part, what arrived is kept.
        LieCase{"stall",
                [](ScriptedServer& server, const std::string& body, const Request& request, Response& response) {
                    server.serveBytes(body, fileOptions().stallingAfter(30'000))(request, response);
                },
                DownloadStatus::fail},
        // More bytes than the range: the part keeps exactly its range.
        LieCase{"longBody",
                [](ScriptedServer&, const std::string& body, const Request&, Response& response) {
                    // Adds 16 bytes behind the range. If the part kept them, everything after it
                    // would be shifted in the merged file.
                    answerRange(response, body, 100'001, 200'000, "trailing garbage");
                },
                DownloadStatus::completed},
        // A correct 206 that runs to the end of the file: the part stops once its range is in.
        LieCase{"rangeToTheEnd",
                [](ScriptedServer&, const std::string& body, const Request&, Response& response) {
                    // Sends bytes 100001-299999, which is 199,999 instead of 100,000. The surplus
                    // belongs to part 2, which fetches it itself, so keeping it here would put it
                    // into the file twice.
                    answerRange(response, body, 100'001, body.size() - 1);
                },
                DownloadStatus::completed},
        // A 206 for another range than asked for: the download falls back to one part.
        LieCase{"wrongRange",
                [](ScriptedServer&, const std::string& body, const Request&, Response& response) {
                    // The length is right, 100,000 bytes, but the place is wrong. Counting bytes
                    // would not notice it; only Content-Range tells.
                    answerRange(response, body, 0, 99'999);
                },
                DownloadStatus::completed}),
    [](const testing::TestParamInfo<LieCase>& row) { return std::string(row.param.name); });

TEST_F(DownloadTaskTest, AServerThatCapsEveryAnswerGrowsOnePiecePerPartInsteadOfOnePerAnswer) {
    const std::string big = test::noise(1'000'000, 3);
    serve([this, &big, whole = server.serveBytes(big, fileOptions())](const Request& request, Response& response) {
        if (request.ranges.empty()) {
            whole(request, response);
            return;
        }
        // Copied by value before ownRanges() empties the list they come from.
        const auto [first, last] = request.ranges.front();
        ownRanges(request);
        const auto from = static_cast<std::size_t>(first);
        // cpp-httplib stores -1 as the end of an open range such as bytes=200001-, which then runs
        // to the last byte of the file.
        const auto end = last < 0 ? big.size() - 1 : static_cast<std::size_t>(last);
        // Both ends are inclusive, so from + 999 makes an answer of 1,000 bytes. The minimum keeps
        // the last answer of a part within the range it asked for.
        answerRange(response, big, from, std::min(from + 999, end));
    });
    auto task = start();
    std::size_t mostPieces = 0;
    const auto countingPiecesUntil = [&](const std::function<bool()>& done) {
        return test::runUntil(
            [&] {
                // Sampled each time the condition is checked, since the pieces are gone after the
                // merge and a count at the end would find none.
                mostPieces = std::max(mostPieces, piecesOf(task->id).size());
                return done();
            },
            60s);
    };
    // A pause in the middle ends each part's piece; the resumed answers grow a second one.
    ASSERT_TRUE(countingPiecesUntil([&] { return test::heldBytes(*task) >= 400'000; }));
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    task->connect();
    ASSERT_TRUE(countingPiecesUntil([&] { return task->status.value() == DownloadStatus::completed; }));
    EXPECT_EQ(test::readFile(task->fileURL()), big);
    EXPECT_GE(rangesAsked().size(), 1000U); // every answer was short
    // One piece from before the pause and one from after it, so at most 6 for three parts. A new
    // piece per answer would make hundreds of files.
    EXPECT_LE(mostPieces, 2 * task->downloadRequests.size());
}

TEST_F(DownloadTaskTest, AFileReplacedBetweenPauseAndResumeIsFetchedFromTheStart) {
    // Has the same length as the first version, so comparing sizes cannot reveal the change; the
    // new ETag has to.
    const std::string second = test::noise(body.size(), 2);
    serve(paced(body, 100'000, "\"v1\""));
    auto task = start();
    ASSERT_NO_FATAL_FAILURE(pauseWhenHolding(*task, 60'000));
    serve(server.serveBytes(second, fileOptions("\"v2\"")));
    DebugCapture log;
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_TRUE(log.contains("File changed on server. Reinitializing."));
    EXPECT_EQ(test::readFile(task->fileURL()), second);
}

TEST_F(DownloadTaskTest, AFileReplacedRightAfterTheResumeHandshakeIsFetchedFromTheStart) {
    struct Case {
        const char* name;
        Options before;
        Options after;
        std::string named; // what the resumed parts send as "If-Range"
    };
    const std::string date1 = "Mon, 01 Jun 2026 10:00:00 GMT";
    const std::string date2 = "Tue, 02 Jun 2026 10:00:00 GMT";
    const std::vector<Case> cases = {
        {.name = "etag", .before = fileOptions("\"v1\""), .after = fileOptions("\"v2\""), .named = "\"v1\""},
        {.name = "date",
         .before = Options().withHeader("Accept-Ranges", "bytes").withHeader("Last-Modified", date1),
         .after = Options().withHeader("Accept-Ranges", "bytes").withHeader("Last-Modified", date2),
         .named = date1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::string second = test::noise(body.size(), 2);
        // Works on a copy, so that the throttling does not carry over to the handshake answer
        // built from the same options below.
        serve(server.serveBytes(body, Options(each.before).atRate(100'000)));
        auto task = start();
        ASSERT_NO_FATAL_FAILURE(pauseWhenHolding(*task, 60'000));
        // The resume's handshake still meets the first version, every request after it the second.
        auto first = server.serveBytes(body, each.before);
        auto replaced = server.serveBytes(second, each.after);
        auto handshakeAnswered = std::make_shared<std::atomic<bool>>(false);
        serve([=](const Request& request, Response& response) {
            // exchange() returns the old value: false for the first request, which still meets the
            // old version, and true for each later one. The parts thus ask with the old ETag or
            // date in If-Range and meet a server that already has the new file.
            handshakeAnswered->exchange(true) ? replaced(request, response) : first(request, response);
        });
        // Marks where the resume begins in the log, so that If-Range is looked for only in
        // requests sent after it.
        const std::size_t before = server.requests().size();
        DebugCapture log;
        task->connect();
        ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
        EXPECT_TRUE(log.contains("File changed on server. Reinitializing."));
        EXPECT_EQ(test::readFile(task->fileURL()), second);
        const auto requests = server.requests();
        EXPECT_TRUE(std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                                [&](const auto& request) { return request.header("If-Range") == each.named; }));
        engine->manager->removeDownload(task->id);
    }
}

TEST_F(DownloadTaskTest, AServerWhoseRangesTellOfAnotherLengthFailsInsteadOfStartingOverForEver) {
    serve([this](const Request& request, Response& response) {
        if (!request.has_header("Range")) {
            server.serveBytes(body, fileOptions())(request, response);
            return;
        }
        // Every range says the file is longer than the handshake did.
        ownRanges(request);
        response.status = 206;
        response.set_header("ETag", "\"v1\"");
        // Names a total of 300,001 while each handshake says 300,000. Every new attempt therefore
        // looks like another changed file, so the download has to give up at some point.
        response.set_header("Content-Range", "bytes 0-99/" + std::to_string(body.size() + 1));
        response.set_content(body.substr(0, 100), "application/octet-stream");
    });
    DebugCapture log;
    auto task = start();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    EXPECT_TRUE(log.contains("the server keeps answering with another version of the file"));
    EXPECT_FALSE(fs::exists(task->fileURL()));
    // Pieces fetched under contradicting lengths must not stay behind, or a later attempt could
    // build on them.
    EXPECT_TRUE(piecesOf(task->id).empty());
}

TEST_F(DownloadTaskTest, AFileThatAppearedAtTheDestinationWhilePausedIsKeptAndTheDownloadTakesTheNextName) {
    serve(paced(body, 100'000));
    auto task = start();
    ASSERT_NO_FATAL_FAILURE(pauseWhenHolding(*task, 60'000));
    // The destination is already known while the download is paused, but no file stands there
    // before the merge, so another file can take the place meanwhile.
    const auto taken = task->fileURL();
    test::writeFile(taken, "a report the user saved meanwhile");
    DebugCapture log;
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(taken), "a report the user saved meanwhile");
    EXPECT_EQ(task->fileName.value(), "data(1).bin");
    EXPECT_EQ(task->fileURL(), taken.parent_path() / "data(1).bin");
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    EXPECT_TRUE(log.contains("saved as data(1).bin"));
    ASSERT_TRUE(test::runUntil([&] {
        const auto writes = engine->store->writes();
        return !writes.empty() && writes.back().entry.status() == DownloadStatus::completed;
    }));
    // The record has to carry the new name as well. With the old one it would point at the user's
    // own file.
    const auto record = engine->store->writes().back().entry;
    EXPECT_EQ(record.filename, "data(1).bin");
    EXPECT_EQ(record.savePath, "/data(1).bin");
}

TEST_F(DownloadTaskTest, CancelStopsTransfersDeletesPiecesAndTheRecord) {
    serve(paced(body, 100'000));
    auto task = start();
    ASSERT_NO_FATAL_FAILURE(pauseWhenHolding(*task, 30'000));
    ASSERT_FALSE(piecesOf(task->id).empty());
    engine->manager->removeDownload(task->id);
    // The pieces are gone as soon as removeDownload() returns, while the deletion of the record
    // reaches the store later and is waited for below.
    EXPECT_TRUE(piecesOf(task->id).empty());
    EXPECT_FALSE(engine->task(task->id));
    ASSERT_TRUE(test::runUntil([&] {
        const auto writes = engine->store->writes();
        return !writes.empty() && writes.back().deletion;
    }));
    const auto saves = engine->store->writes().size();
    // The test still holds the removed task. A late status change must not write its record again,
    // because a stored record would bring the download back on the next restore.
    task->status.accept(DownloadStatus::active);
    test::mainLoop().runFor(50ms);
    EXPECT_EQ(engine->store->writes().size(), saves);
    EXPECT_FALSE(fs::exists(task->fileURL()));
}

TEST_F(DownloadTaskTest, AFailedMergeMergesAgainOnTheNextConnect) {
    serve(paced(body, 300'000));
    // A file where the destination's folder belongs makes the merge fail (a file in the
    // destination's own place would only make it take the next free name).
    Settings::shared().set(SettingsKey::downloadFolder, std::vector<std::string>{"sub"});
    test::writeFile(Paths::documents() / "sub", "in the way");
    auto task = start();
    // The transfers have finished by now and only the merge failed, so the pieces of all parts
    // must still be on disk for the next attempt.
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    const auto requestsBefore = server.requests().size();
    fs::remove(Paths::documents() / "sub");
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
    // Only the probe went out: no part was fetched again.
    EXPECT_EQ(server.requests().size(), requestsBefore + 1);
}

TEST_F(DownloadTaskTest, APieceThatCannotBeStoredIsNeitherCountedNorCompleted) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{1});
    serve(paced(body, 100'000));
    auto task = start();
    ASSERT_TRUE(waitUntilHolding(*task, 20'000));
    auto& part = *task->downloadRequests[0];
    // A folder in the piece's place: neither the partial nor the finished file can go there.
    fs::create_directories(part.piecePath(0) / "in-the-way");
    DebugCapture log;
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    EXPECT_TRUE(log.contains("Could not store partial downloaded data"));
    // The number may advance only for a piece that is really on disk. Counting the lost one would
    // make the next request skip its bytes and leave a hole in the file.
    EXPECT_EQ(part.subIndex, 0);

    serve(server.serveBytes(body, fileOptions()));
    task->connect();
    // The server now answers well, but the received bytes still cannot be moved into the piece's
    // place, so the part has to fail instead of reporting success.
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::fail));
    EXPECT_TRUE(log.contains("Move file failed."));
    EXPECT_EQ(part.status.value(), DownloadRequestStatus::fail);
    EXPECT_FALSE(fs::exists(task->fileURL()));

    // Removes the obstacle, after which connecting again is all it takes.
    fs::remove_all(part.piecePath(0));
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, RestartFetchesACompletedDownloadAgain) {
    auto task = start();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    const auto asked = rangesAsked().size();
    task->restart();
    // The known length is dropped at once, so the new handshake has to supply it again.
    EXPECT_EQ(task->contentLength.value(), std::nullopt);
    // The status must have left completed by the time restart() returns, or this wait would end at
    // once. The three additional ranges below prove a real second transfer.
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(rangesAsked().size(), asked + 3);
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, ARelaunchedDownloadDoesNotFetchCompletedPartsAgain) {
    // Sets up by hand what an earlier run leaves behind: a record in the store and piece files in
    // the caches folder. The file sizes must match the ranges of three parts: 100,001, 100,000 and
    // 99,999 bytes.
    DownloadEntry record;
    record.id = 4;
    record.url = server.url("/files/data.bin");
    record.filename = "data.bin";
    record.savePath = "/data.bin";
    record.chunks = 3;
    record.contentLength = 300'000;
    record.setStatus(DownloadStatus::active);
    record.requests.resize(3);
    // Parts 0 and 2 had finished, part 1 had a piece of 1,000 bytes.
    test::writeFile(Paths::caches() / "4.0.0", body.substr(0, 100'001));
    // Part 1 starts at byte 100001, so its 1,000 stored bytes end at 101000 and the only request
    // has to start at 101001.
    test::writeFile(Paths::caches() / "4.1.0", body.substr(100'001, 1000));
    record.requests[1].subChunkIndex = 1;
    test::writeFile(Paths::caches() / "4.2.0", body.substr(200'001));
    engine->store->stored = {record};
    engine->manager->restoreDownloads();
    auto task = engine->task(4);
    ASSERT_TRUE(task);
    // The record says active, but nothing is being transferred after a restore, so the task waits
    // as paused until connect().
    EXPECT_EQ(task->status.value(), DownloadStatus::paused);
    // Restoring goes on after restoreDownloads() has returned, so the test connects only once the
    // task is ready.
    ASSERT_TRUE(test::runUntil([&] { return task->isReady; }));
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    EXPECT_EQ(rangesAsked(), std::vector<std::string>{"bytes=101001-200000"});
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, ThePiecesAPauseStoresAreSavedOnceTheyAreStored) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{1});
    serve(paced(body, 100'000));
    auto task = start();
    ASSERT_TRUE(waitUntilHolding(*task, 20'000));
    task->pause();
    ASSERT_TRUE(waitUntilPaused(*task));
    const auto& part = *task->downloadRequests[0];
    ASSERT_EQ(part.subIndex, 1);
    // The save of the status change ran before the piece existed; a later one names it.
    EXPECT_TRUE(test::runUntil([&] {
        const auto writes = engine->store->writes();
        // The conditions are checked from left to right: back() needs a non-empty list, and
        // requests[0] needs its one entry.
        return !writes.empty() && !writes.back().deletion && writes.back().entry.requests.size() == 1 &&
               writes.back().entry.requests[0].subChunkIndex == 1 &&
               writes.back().entry.requests[0].bytesOnDisk == part.bytesOnDisk.value();
    }));
}

TEST_F(DownloadTaskTest, PiecesStoredAfterTheRecordWasWrittenAreKeptNotOverwritten) {
    // A pause stores its pieces after the status change was saved; a stop before the next
    // save leaves records whose piece counters name pieces that hold bytes.
    DownloadEntry record;
    record.id = 5;
    record.url = server.url("/files/data.bin");
    record.filename = "data.bin";
    record.savePath = "/data.bin";
    record.chunks = 3;
    record.contentLength = 300'000;
    record.setStatus(DownloadStatus::paused);
    record.requests.resize(3);
    // Part 0 is whole in two pieces, part 1 holds 1,500 bytes in two pieces, part 2 holds
    // nothing; every counter still says 0.
    test::writeFile(Paths::caches() / "5.0.0", body.substr(0, 60'000));
    // 60,000 + 40,001 = 100,001 bytes, exactly part 0, so no request may go out for it.
    test::writeFile(Paths::caches() / "5.0.1", body.substr(60'000, 40'001));
    test::writeFile(Paths::caches() / "5.1.0", body.substr(100'001, 1000));
    // 1,000 + 500 bytes from byte 100001 on, so part 1 continues at 101501.
    test::writeFile(Paths::caches() / "5.1.1", body.substr(101'001, 500));
    engine->store->stored = {record};
    engine->manager->restoreDownloads();
    auto task = engine->task(5);
    ASSERT_TRUE(task);
    ASSERT_TRUE(test::runUntil([&] { return task->isReady; }));
    task->connect();
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    auto asked = rangesAsked();
    std::sort(asked.begin(), asked.end());
    // Going by the counters alone would ask for bytes 0 and 100001 again and write over the pieces
    // numbered 0. The files on disk decide instead.
    EXPECT_EQ(asked, (std::vector<std::string>{"bytes=101501-200000", "bytes=200001-"}));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, ChangeUrlKeepsThePiecesAndContinuesFromTheNewUrl) {
    serve(paced(body, 100'000));
    serve(paced(body, 100'000), "/old/data.bin");
    auto task = start("/old/data.bin");
    ASSERT_TRUE(waitUntilHolding(*task, 30'000));
    std::int64_t kept = 0;
    // The new route has to exist before changeUrl(), which connects by itself.
    serve(server.serveBytes(body, fileOptions()), "/new/data.bin");
    task->changeUrl(server.url("/new/data.bin"));
    // Checked right after the call: the task reconnects without a pause() or connect() from the
    // test.
    EXPECT_EQ(task->status.value(), DownloadStatus::connecting);
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    for (const auto& request : server.requests()) {
        if (request.path == "/new/data.bin" && request.header("Range")) {
            // Skips the six characters of "bytes=", and stoll stops at the dash:
            // bytes=120001-200000 gives 120001.
            const auto from = std::stoll(request.header("Range")->substr(6));
            // 0, 100001 and 200001 are the first bytes of the parts. Any other start means that a
            // part continued behind bytes from the old URL; one such request is enough, since a
            // part may have held nothing yet.
            kept += (from == 0 || from == 100'001 || from == 200'001) ? 0 : 1;
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_EQ(task->url, server.url("/new/data.bin"));
    EXPECT_EQ(test::readFile(task->fileURL()), body);
}

TEST_F(DownloadTaskTest, NamesTooLongForTheWorkFileAreShortenedBeforeTheDownloadAndComplete) {
    // Each its own letter: shortened alike, two would take one name and a number.
    for (const auto& [bytes, letter] : std::vector<std::pair<std::size_t, char>>{{245, 'a'}, {255, 'b'}, {300, 'c'}}) {
        SCOPED_TRACE(bytes);
        // Four bytes are left for ".bin", so the whole name is exactly as long as the row says.
        const std::string name = std::string(bytes - 4, letter) + ".bin";
        serve(server.serveBytes(body, fileOptions()), "/files/" + name);
        auto task = start("/files/" + name);
        ASSERT_TRUE(task);
        const std::string given = task->fileName.value();
        EXPECT_TRUE(given.ends_with(".bin")) << given;
        // All three names are longer than 215 bytes, so 215 is the limit for each, extension
        // included: at most 211 letters and ".bin".
        EXPECT_LE(given.size(), std::min<std::size_t>(bytes, 215));
        // Without the extension, the given name must be a beginning of the original one: it is cut
        // at its end, not replaced or numbered.
        EXPECT_TRUE(name.starts_with(given.substr(0, given.size() - 4)));
        ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
        EXPECT_EQ(test::readFile(task->fileURL()), body);
    }
}

TEST_F(DownloadTaskTest, ALastComponentOfDotsSavesInsideTheDownloadFolder) {
    // %2E%2E is the percent-encoded form of "..", and both spellings are routed so that the
    // request finds an answer whichever one the server compares.
    serve(server.serveBytes(body, fileOptions()), "/files/..");
    serve(server.serveBytes(body, fileOptions()), "/files/%2E%2E");
    auto task = start("/files/%2E%2E");
    ASSERT_TRUE(test::waitForStatus(*task, DownloadStatus::completed));
    // Used as a file name, ".." would lead to the folder above the download folder, so the
    // download is saved as "file" instead.
    EXPECT_EQ(task->fileURL(), Paths::documents() / "file");
    EXPECT_EQ(test::readFile(Paths::documents() / "file"), body);
}

} // namespace
} // namespace vorn
