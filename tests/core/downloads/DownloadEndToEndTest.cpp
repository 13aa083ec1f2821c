// Whole downloads of a 200 MB file from nginx on 127.0.0.1, checked by SHA-256.
#include "EngineTestSupport.h"
#include "core/downloads/DownloadManager.h"
#include "core/foundation/Settings.h"
#include "tests/support/NginxServer.h"
#include "tests/support/NoiseFile.h"
#include "tests/support/Sha256.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <random>
#include <unistd.h>

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::int64_t FILE_SIZE = 200LL * 1000 * 1000;
// Per connection: twelve parts take about four seconds, so pauses land mid-transfer.
constexpr long RATE = 4'000'000;
// The source file is made once and kept here for every later test process and run; each
// test's server, downloads and pieces live in a folder of its own below it, removed after.
const fs::path SHARED = "/dev/shm/vorn-e2e";

// The parent process id of `pid`, from /proc; -1 when it is gone.
pid_t parentOf(pid_t pid) {
    // The line has the form "42 (name) S 17 ...". The name may itself hold spaces and brackets, so
    // the fields are counted from the last ')'.
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // Skips ") ": for "42 (name) S 17" the stream starts at "S 17", giving state 'S' and parent
    // 17.
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = -1;
    fields >> state >> parent;
    return parent;
}

// Kills the workers of the nginx this process started (its master stays and starts new
// ones): every connection is cut at once. The number of workers killed.
int killWorkersOfChildNginx() {
    // Two passes are needed because /proc may list a worker before its master. The first notes
    // each process with its parent and collects the direct children of this process; the second
    // kills the children of those. Any direct child counts as a master, so a helper process
    // started by the test would lose its own children too.
    std::vector<pid_t> masters;
    std::vector<std::pair<pid_t, pid_t>> processes;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        // Process folders have names made of digits alone; this also keeps std::stoi from throwing
        // on names such as "self".
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        processes.emplace_back(pid, parentOf(pid));
        if (processes.back().second == getpid()) {
            masters.push_back(pid);
        }
    }
    int killed = 0;
    for (const auto& [pid, parent] : processes) {
        if (std::find(masters.begin(), masters.end(), parent) != masters.end()) {
            // Counts delivered signals; a worker that has gone in the meantime makes kill fail and
            // adds nothing.
            killed += ::kill(pid, SIGKILL) == 0 ? 1 : 0;
        }
    }
    return killed;
}

class DownloadEndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(SHARED);
        source = SHARED / "source-200MB-1.bin";
        test::ensureNoiseFile(source, FILE_SIZE, 1);
        sourceHash = test::sha256OfFile(source);
        run = SHARED / ("run-" + std::to_string(getpid()));
        // Process ids come round again, and a folder left by an earlier run would make
        // create_symlink below throw because the link exists.
        fs::remove_all(run);
        // Downloads land on tmpfs as well: the merge of 200 MB stays cheap.
        test::pointHomeAt(run / "home");
        // 40 MB/s: a download in one part takes about 5 seconds, where RATE would need 50.
        const std::string fast = std::to_string(RATE * 10);
        // {PLAIN} tells nginx that the password is stored unhashed. The login test types the same
        // name and password.
        test::writeFile(run / "htpasswd", "vorn:{PLAIN}secret\n");
        test::NginxServer::Options options;
        options.root = run / "www";
        // /files/ paced per connection, the others ten times faster: /norange/ claims
        // ranges but answers every request whole, /limited/ refuses ranged requests,
        // /auth/ asks for a login.
        options.serverConfig =
            "location /files/ { limit_rate " + std::to_string(RATE) + "; }\n" + "    location /norange/ { limit_rate " +
            fast + "; max_ranges 0; add_header Accept-Ranges bytes; }\n" + "    location /limited/ { limit_rate " +
            fast + "; if ($http_range) { return 429; } }\n" + "    location /auth/ { limit_rate " + fast +
            "; auth_basic \"vorn\"; auth_basic_user_file " + (run / "htpasswd").string() + "; }";
        for (const char* folder : {"files", "norange", "limited", "auth"}) {
            fs::create_directories(options.root / folder);
            // Links instead of copies, so the 200 MB exist once in memory however many locations
            // serve them.
            fs::create_symlink(source, options.root / folder / "big.bin");
        }
        nginx = std::make_unique<test::NginxServer>(options);
        engine = std::make_unique<test::EngineHarness>();
    }

    void TearDown() override {
        // The engine goes before the server it talks to, and the folder both use goes last. The
        // error_code overload keeps a failed removal from throwing here.
        engine.reset();
        nginx.reset();
        std::error_code error;
        fs::remove_all(run, error);
    }

    std::shared_ptr<DownloadTask> start(const std::string& path) {
        // The path has to give a URL that addDownload accepts, as the id is dereferenced directly.
        const auto id =
            engine->manager->addDownload(nginx->url(path), std::nullopt, std::nullopt, false, false, std::nullopt);
        return engine->task(*id);
    }

    // The status changes before the parts have stored what they received; isPausing falls when a
    // part is done with that. Connecting or counting bytes earlier would race with the storing. A
    // failed download stops its other parts in the same way, hence the `status` parameter.
    bool waitUntilSettledPaused(const DownloadTask& task, DownloadStatus status = DownloadStatus::paused) {
        return test::runUntil(
            [&] {
                return task.status.value() == status &&
                       std::none_of(task.downloadRequests.begin(), task.downloadRequests.end(),
                                    [](const auto& part) { return part->isPausing.get(); });
            },
            30s);
    }

    // A failed ASSERT leaves this helper but not the test that called it, so statements after the
    // call still run.
    void expectCompletedWith(const DownloadTask& task, const std::string& hash) {
        ASSERT_TRUE(test::waitForStatus(task, DownloadStatus::completed, 120s))
            << "status " << static_cast<int>(task.status.value());
        EXPECT_EQ(fs::file_size(task.fileURL()), static_cast<std::uintmax_t>(FILE_SIZE));
        EXPECT_EQ(test::sha256OfFile(task.fileURL()), hash);
    }

    fs::path source;
    std::string sourceHash;
    fs::path run;
    std::unique_ptr<test::NginxServer> nginx;
    std::unique_ptr<test::EngineHarness> engine;
};

TEST_F(DownloadEndToEndTest, TwelvePartsGiveTheFile) {
    // Set before the download is added, because the parts are laid out at that moment.
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{12});
    auto task = start("/files/big.bin");
    expectCompletedWith(*task, sourceHash);
    EXPECT_EQ(task->downloadRequests.size(), 12U);
}

TEST_F(DownloadEndToEndTest, FivePausesAtRandomMomentsGiveTheFile) {
    Settings::shared().set(SettingsKey::chunkNumber, std::int64_t{12});
    const auto seed = std::random_device{}();
    // RecordProperty takes an int, so a large seed may appear negative in the report; the trace
    // below prints it unsigned. Putting that seed in place of the random one repeats the same
    // moments.
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> share(0.05, 0.9);
    std::vector<double> moments;
    for (int i = 0; i < 5; ++i) {
        moments.push_back(share(random));
    }
    // Held bytes grow through the transfer, so the moments have to rise too. A share of 0.3 means
    // a pause once 60,000,000 bytes are held.
    std::sort(moments.begin(), moments.end());
    auto task = start("/files/big.bin");
    for (const double moment : moments) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", pause at " + std::to_string(moment));
        ASSERT_TRUE(test::runUntil(
            [&] {
                // The later states end the wait as well: a fast transfer can pass the moment and
                // start merging between two checks.
                return test::heldBytes(*task) >= static_cast<std::int64_t>(moment * FILE_SIZE) ||
                       task->status.value() == DownloadStatus::finishing ||
                       task->status.value() == DownloadStatus::completed;
            },
            60s));
        // Any status but active ends the pauses; the remaining moments are dropped and the hash is
        // still checked.
        if (task->status.value() != DownloadStatus::active) {
            break;
        }
        task->pause();
        ASSERT_TRUE(waitUntilSettledPaused(*task));
        task->connect();
    }
    expectCompletedWith(*task, sourceHash);
}

TEST_F(DownloadEndToEndTest, ALocationThatIgnoresRangeGivesTheFileInOnePart) {
    auto task = start("/norange/big.bin");
    expectCompletedWith(*task, sourceHash);
    // One part is the fallback: a whole answer to a ranged request cannot serve as a piece from
    // the middle of the file.
    EXPECT_EQ(task->chunks.value(), 1);
}

TEST_F(DownloadEndToEndTest, TooManyRequestsOnRangesGiveTheFileInOnePart) {
    auto task = start("/limited/big.bin");
    expectCompletedWith(*task, sourceHash);
    EXPECT_EQ(task->chunks.value(), 1);
    EXPECT_TRUE(task->backgroundOnly);
}

TEST_F(DownloadEndToEndTest, AFileReplacedBetweenPauseAndResumeGivesTheNewFile) {
    const auto served = nginx->root() / "files" / "replaced.bin";
    // A real copy, not a link as for big.bin, with contents equal to the shared source until the
    // swap.
    fs::copy_file(source, served);
    auto task = start("/files/replaced.bin");
    // A third is 66,666,666 bytes, so there are old pieces that must not end up in the new file.
    ASSERT_TRUE(test::runUntil([&] { return test::heldBytes(*task) >= FILE_SIZE / 3; }, 60s));
    task->pause();
    ASSERT_TRUE(waitUntilSettledPaused(*task));

    const auto replacement = run / "replacement.bin";
    test::writeNoiseFile(replacement, FILE_SIZE, 2);
    // nginx builds ETag and Last-Modified from the modification time, the ETag also from the size.
    // Both files are 200 MB, so the time has to differ for the change to be visible to the client.
    fs::last_write_time(replacement, fs::last_write_time(served) + 100s);
    // Both paths lie in the run folder, on one file system, so the rename swaps the file in one
    // step and the server never sees it half written.
    fs::rename(replacement, served);
    const auto newHash = test::sha256OfFile(served);
    // If both contents had the same hash, the final check could not tell the new file from the
    // old.
    ASSERT_NE(newHash, sourceHash);

    task->connect();
    expectCompletedWith(*task, newHash);
}

TEST_F(DownloadEndToEndTest, AConnectionCutAtSixtyPercentResumesAfterConnect) {
    auto task = start("/files/big.bin");
    // 60 percent is 120,000,000 bytes.
    ASSERT_TRUE(test::runUntil([&] { return test::heldBytes(*task) >= FILE_SIZE * 6 / 10; }, 60s));
    ASSERT_GT(killWorkersOfChildNginx(), 0);
    ASSERT_TRUE(waitUntilSettledPaused(*task, DownloadStatus::fail));
    const auto kept = test::heldBytes(*task);
    // After the cut at 120,000,000 bytes at least 100,000,000 must still be held, which leaves up
    // to 20,000,000 for data that was in flight and not stored.
    EXPECT_GE(kept, FILE_SIZE / 2);
    // nginx's master has started a new worker meanwhile: the server is back.
    task->connect();
    expectCompletedWith(*task, sourceHash);
}

TEST_F(DownloadEndToEndTest, ALoginPromptGivesTheFileWithTheCredentials) {
    auto task = start("/auth/big.bin");
    // The alert appears once the server has refused the first request, so the loop has to run
    // before it can be answered.
    ASSERT_TRUE(test::runUntil([&] { return !engine->alerts->alerts().empty(); }));
    engine->alerts->answerLast("Login", {"vorn", "secret"});
    expectCompletedWith(*task, sourceHash);
    // The login does not cost the split: the download still runs in six parts.
    EXPECT_EQ(task->downloadRequests.size(), 6U);
}

} // namespace
} // namespace vorn
