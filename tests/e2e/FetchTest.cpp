// The headless driver against nginx on 127.0.0.1: downloads of twelve parts stopped the
// ways a process stops (SIGTERM, SIGKILL, during the transfer or during the merge) and
// started again in the same home, checked by SHA-256, by the records in the database and
// by what the server was asked for.
#include "core/downloads/DownloadEntryStore.h"
#include "core/foundation/Paths.h"
#include "tests/support/NginxServer.h"
#include "tests/support/NoiseFile.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/Sha256.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr std::int64_t FILE_SIZE = 120LL * 1000 * 1000;
// Per connection: twelve parts take about five seconds, so stops land mid-transfer.
constexpr long RATE = 2'000'000;
// The source file is made once and kept for later test processes and runs; each test's
// server and home live in a folder of their own below it, removed after.
const fs::path SHARED = "/dev/shm/vorn-e2e";

/// One run of vorn-fetch: its stderr is read line by line while it runs, its stdout
/// (the one result line) when it has ended.
class FetchRun {
public:
    explicit FetchRun(const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        const std::string program = VORN_FETCH_EXECUTABLE;
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }
    ~FetchRun() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            finish();
        }
        ::close(m_out);
        ::close(m_err);
    }
    FetchRun(const FetchRun&) = delete;
    FetchRun& operator=(const FetchRun&) = delete;

    [[nodiscard]] pid_t pid() const { return m_pid; }

    /// The first stderr line from now on that `matches`, or none when the run ended or
    /// `timeout` passed first.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& matches,
                                           std::chrono::milliseconds timeout = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            while (m_next < m_lines.size()) {
                const std::string& line = m_lines[m_next++];
                if (matches(line)) {
                    return line;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left <= 0ms || !readErr(static_cast<int>(left.count()))) {
                return std::nullopt;
            }
        }
    }
    /// The first line from now on that begins with `prefix`.
    std::optional<std::string> waitForLineStartingWith(const std::string& prefix) {
        return waitForLine([&](const std::string& line) { return line.starts_with(prefix); });
    }
    /// Waits for a progress line of at least `percent` and returns the bytes it counts.
    std::optional<std::int64_t> waitForProgress(double percent) {
        std::int64_t bytes = 0;
        const auto line = waitForLine([&](const std::string& text) {
            double shown = 0;
            long long held = 0;
            return std::sscanf(text.c_str(), "vorn-fetch: progress %lf%% (%lld", &shown, &held) == 2 &&
                   shown >= percent && (bytes = held, true);
        });
        return line ? std::optional<std::int64_t>(bytes) : std::nullopt;
    }

    void signal(int number) const { ::kill(m_pid, number); }

    /// Waits for the end; the exit code, or 128 + the signal that ended it.
    int finish() {
        if (m_pid <= 0) {
            return m_exit;
        }
        while (readErr(-1)) {
        }
        std::string out;
        char buffer[4096];
        for (ssize_t count; (count = ::read(m_out, buffer, sizeof buffer)) > 0;) {
            out.append(buffer, static_cast<std::size_t>(count));
        }
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_result = Json::parse(out, nullptr, false);
        m_stdout = out;
        return m_exit;
    }
    /// The result line, parsed (a discarded value when stdout was not one JSON line).
    [[nodiscard]] const Json& result() const { return m_result; }
    [[nodiscard]] const std::string& stdoutText() const { return m_stdout; }
    [[nodiscard]] std::string stderrText() const {
        std::string text;
        for (const auto& line : m_lines) {
            text += line + "\n";
        }
        return text;
    }

private:
    // Reads what stderr has within `timeoutMs` (-1: until something comes); false at its end.
    bool readErr(int timeoutMs) {
        pollfd entry{m_err, POLLIN, 0};
        const int ready = ::poll(&entry, 1, timeoutMs);
        if (ready <= 0) {
            return ready == 0;
        }
        char buffer[4096];
        const ssize_t count = ::read(m_err, buffer, sizeof buffer);
        if (count <= 0) {
            return false;
        }
        m_partial.append(buffer, static_cast<std::size_t>(count));
        for (auto end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n')) {
            m_lines.push_back(m_partial.substr(0, end));
            m_partial.erase(0, end + 1);
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_exit = -1;
    std::string m_partial;
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
    Json m_result;
    std::string m_stdout;
};

/// A ranged request that nginx answered: the first and last byte asked for.
struct AskedRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

class FetchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::NginxServer::isAvailable()) << "nginx is installed by scripts/setup";
        fs::create_directories(SHARED);
        source = SHARED / "source-120MB-3.bin";
        test::ensureNoiseFile(source, FILE_SIZE, 3);
        sourceHash = test::sha256OfFile(source);
        run = SHARED / ("fetch-" + std::to_string(getpid()));
        fs::remove_all(run);
        test::pointHomeAt(run / "home");
        test::NginxServer::Options options;
        options.root = run / "www";
        // /fast/ lets one connection fetch the whole file in about five seconds; through
        // /slow/ twelve parts take twenty.
        options.serverConfig = "location /files/ { limit_rate " + std::to_string(RATE) +
                               "; } location /fast/ { limit_rate " + std::to_string(RATE * 12) +
                               "; } location /slow/ { limit_rate " + std::to_string(RATE / 4) + "; }";
        for (const char* folder : {"files", "fast", "slow"}) {
            fs::create_directories(options.root / folder);
            fs::create_symlink(source, options.root / folder / "big.bin");
        }
        nginx = std::make_unique<test::NginxServer>(options);
        ASSERT_TRUE(nginx->isRunning());
        url = nginx->url("/files/big.bin");
        destination = Paths::documents() / "big.bin";
    }

    void TearDown() override {
        nginx.reset();
        std::error_code error;
        fs::remove_all(run, error);
    }

    /// The sizes of the piece files in Caches, added up.
    static std::int64_t piecesOnDisk() {
        std::int64_t total = 0;
        for (const auto& entry : fs::directory_iterator(Paths::caches())) {
            if (entry.is_regular_file()) {
                total += static_cast<std::int64_t>(entry.file_size());
            }
        }
        return total;
    }

    /// The sizes of the transfers' body files in Caches, added up.
    static std::int64_t transferBodiesOnDisk() {
        std::int64_t total = 0;
        std::error_code error;
        for (fs::directory_iterator entry(Paths::caches() / "transfers", error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().extension() == ".tmp") {
                total += static_cast<std::int64_t>(entry->file_size());
            }
        }
        return total;
    }

    /// The names of the transfer files in Caches.
    static std::vector<std::string> transferFiles() {
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator entry(Paths::caches() / "transfers", error), end; !error && entry != end;
             entry.increment(error)) {
            names.push_back(entry->path().filename().string());
        }
        return names;
    }

    /// The ranged requests that nginx has logged so far.
    std::vector<AskedRange> askedRanges() const {
        std::vector<AskedRange> ranges;
        std::istringstream log(nginx->accessLog());
        for (std::string line; std::getline(log, line);) {
            long long first = 0;
            long long last = FILE_SIZE - 1;
            const auto at = line.find("\"bytes=");
            if (at == std::string::npos || std::sscanf(line.c_str() + at, "\"bytes=%lld-%lld\"", &first, &last) < 1) {
                continue;
            }
            ranges.push_back({first, last});
        }
        return ranges;
    }

    /// The stored status of the download, as the database holds it now.
    static std::optional<DownloadStatus> storedStatus() {
        DownloadEntryStore records(Database::open(Paths::applicationSupport() / Database::FILE_NAME));
        const auto record = records.first(1);
        return record ? std::optional<DownloadStatus>(record->status()) : std::nullopt;
    }

    /// Lets `second` run to the end: the file is complete and right.
    void expectCompleted(FetchRun& second) {
        ASSERT_EQ(second.finish(), 0) << second.stderrText();
        EXPECT_EQ(second.result().value("status", ""), "completed") << second.stdoutText();
        EXPECT_EQ(second.result().value("path", ""), destination.string());
        EXPECT_EQ(second.result().value("bytes", std::int64_t{0}), FILE_SIZE);
        EXPECT_EQ(second.result().value("parts", 0), 12);
        EXPECT_TRUE(second.result().contains("mergeSeconds"));
        EXPECT_EQ(test::sha256OfFile(destination), sourceHash);
    }

    static std::string resumingLine(std::int64_t held) {
        return "vorn-fetch: resuming download 1 (paused, " + std::to_string(held) + " of " + std::to_string(FILE_SIZE) +
               " bytes held)";
    }

    fs::path source;
    std::string sourceHash;
    fs::path run;
    std::unique_ptr<test::NginxServer> nginx;
    std::string url;
    fs::path destination;
};

TEST_F(FetchTest, ACleanQuitKeepsEveryReceivedByteAndTheNextRunAsksOnlyForTheRest) {
    FetchRun first({"--parts", "12", url});
    const auto shown = first.waitForProgress(40);
    ASSERT_TRUE(shown) << first.stderrText();
    first.signal(SIGTERM);
    ASSERT_EQ(first.finish(), 143) << first.stderrText();
    ASSERT_EQ(first.result().value("status", ""), "paused") << first.stdoutText();
    const auto held = first.result().value("bytes", std::int64_t{0});
    // Everything received is in the pieces, at least what was shown before the signal.
    EXPECT_GE(held, *shown);
    EXPECT_EQ(piecesOnDisk(), held);
    EXPECT_EQ(storedStatus(), DownloadStatus::paused);
    const std::size_t askedBefore = askedRanges().size();

    FetchRun second({url});
    ASSERT_TRUE(second.waitForLine([&](const std::string& line) { return line == resumingLine(held); }))
        << second.stderrText();
    expectCompleted(second);
    // The second run asked for exactly the bytes the pieces did not hold.
    const auto ranges = askedRanges();
    std::int64_t asked = 0;
    for (std::size_t index = askedBefore; index < ranges.size(); ++index) {
        asked += ranges[index].last - ranges[index].first + 1;
    }
    EXPECT_EQ(asked, FILE_SIZE - held);
}

TEST_F(FetchTest, AKillAtSeventyPercentLosesNoReceivedByteAndTheNextRunAsksOnlyForTheRest) {
    struct Case {
        const char* name;
        int parts;
        std::string path;
        // A clean quit first, so that pieces and a killed run's transfer files meet.
        std::optional<double> quitAt;
    };
    const std::vector<Case> cases = {
        {.name = "twelve parts", .parts = 12, .path = "/files/big.bin", .quitAt = 20},
        {.name = "one part", .parts = 1, .path = "/fast/big.bin", .quitAt = std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        fs::remove_all(run / "home");
        test::pointHomeAt(run / "home");
        const auto address = nginx->url(each.path);
        if (each.quitAt) {
            FetchRun quit({"--parts", std::to_string(each.parts), address});
            ASSERT_TRUE(quit.waitForProgress(*each.quitAt)) << quit.stderrText();
            quit.signal(SIGTERM);
            ASSERT_EQ(quit.finish(), 143) << quit.stderrText();
        }
        FetchRun killed({"--parts", std::to_string(each.parts), address});
        ASSERT_TRUE(killed.waitForProgress(70)) << killed.stderrText();
        const std::string killedToken = "-" + std::to_string(killed.pid()) + ".";
        killed.signal(SIGKILL);
        ASSERT_EQ(killed.finish(), 128 + SIGKILL);
        EXPECT_EQ(storedStatus(), DownloadStatus::active);
        const std::int64_t held = piecesOnDisk() + transferBodiesOnDisk();
        EXPECT_GT(held, FILE_SIZE * 6 / 10) << "the transfers' bodies hold what arrived";
        const std::size_t askedBefore = askedRanges().size();

        FetchRun next({address});
        ASSERT_TRUE(next.waitForLineStartingWith("vorn-fetch: resuming download 1 (paused, ")) << next.stderrText();
        for (const auto& name : transferFiles()) {
            EXPECT_EQ(name.find(killedToken), std::string::npos) << name << " was left by the killed run";
        }
        ASSERT_EQ(next.finish(), 0) << next.stderrText();
        EXPECT_EQ(next.result().value("parts", 0), each.parts);
        EXPECT_EQ(test::sha256OfFile(destination), sourceHash);
        // Every range asked for starts past the bytes on disk: together exactly what was missing.
        const auto ranges = askedRanges();
        std::int64_t asked = 0;
        for (std::size_t index = askedBefore; index < ranges.size(); ++index) {
            asked += ranges[index].last - ranges[index].first + 1;
        }
        EXPECT_EQ(asked, FILE_SIZE - held) << nginx->accessLog();
        RecordProperty(std::string("resumeLog_") + (each.parts == 1 ? "onePart" : "twelveParts"),
                       std::to_string(held) + " bytes on disk after the kill; the next run asked for " +
                           std::to_string(asked));
    }
}

TEST_F(FetchTest, TwentyKillsInARowStillEndInTheWholeFile) {
    // Each run is killed once it has shown progress, a few percent further than the last.
    const auto slow = nginx->url("/slow/big.bin");
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE(kill);
        FetchRun killed(kill == 0 ? std::vector<std::string>{"--parts", "12", slow} : std::vector<std::string>{slow});
        ASSERT_TRUE(killed.waitForProgress(0)) << killed.stderrText();
        killed.signal(SIGKILL);
        ASSERT_EQ(killed.finish(), 128 + SIGKILL);
    }
    FetchRun last({slow});
    expectCompleted(last);
}

TEST_F(FetchTest, ASecondRunOnTheSameHomeLeavesWithTheLockReasonUntilTheOwnerIsKilled) {
    FetchRun owner({"--parts", "12", url});
    ASSERT_TRUE(owner.waitForProgress(0)) << owner.stderrText();
    const std::string settingsBefore = test::readFile(Paths::settingsFile());

    FetchRun second({"--parts", "3", nginx->url("/files/big.bin")});
    ASSERT_EQ(second.finish(), 1) << second.stderrText();
    EXPECT_EQ(second.result().value("status", ""), "fail") << second.stdoutText();
    EXPECT_EQ(second.result().value("reason", ""), "another Vorn process is using this data folder");
    EXPECT_EQ(test::readFile(Paths::settingsFile()), settingsBefore) << "the second run touched the settings";
    RecordProperty("secondRunLine", second.stdoutText());

    // The kernel lets go of the lock with the killed owner; the next run owns the home.
    owner.signal(SIGKILL);
    ASSERT_EQ(owner.finish(), 128 + SIGKILL);
    FetchRun next({url});
    ASSERT_TRUE(next.waitForLineStartingWith("vorn-fetch: resuming download 1 (paused, ")) << next.stderrText();
    expectCompleted(next);
    DownloadEntryStore records(Database::open(Paths::applicationSupport() / Database::FILE_NAME));
    EXPECT_EQ(records.all().size(), 1U) << "the second run made no record";
}

TEST_F(FetchTest, AQuitDuringTheMergeEndsWithTheWholeFile) {
    FetchRun first({"--parts", "12", url});
    ASSERT_TRUE(first.waitForLineStartingWith("vorn-fetch: status finishing")) << first.stderrText();
    first.signal(SIGTERM);
    const int exit = first.finish();
    // The merge usually outlasts the signal's way; if it was quicker, the run simply ended.
    RecordProperty("quitDuringMerge", exit == 143 ? "yes" : "no");
    ASSERT_TRUE(exit == 143 || exit == 0) << first.stderrText();
    EXPECT_EQ(first.result().value("status", ""), "completed") << first.stdoutText();
    EXPECT_EQ(storedStatus(), DownloadStatus::completed);
    EXPECT_EQ(test::sha256OfFile(destination), sourceHash);
}

TEST_F(FetchTest, AMergeCutOffByAKillIsFinishedByTheNextRunWithoutFetchingAgain) {
    FetchRun first({"--parts", "12", url});
    ASSERT_TRUE(first.waitForLineStartingWith("vorn-fetch: status finishing")) << first.stderrText();
    first.signal(SIGKILL);
    ASSERT_EQ(first.finish(), 128 + SIGKILL);
    const std::size_t askedBefore = askedRanges().size();
    if (storedStatus() == DownloadStatus::completed) {
        RecordProperty("killDuringMerge", "no");
        EXPECT_EQ(test::sha256OfFile(destination), sourceHash);
        return;
    }

    // On a busy machine the kill may land after the merged file was renamed into place but
    // before its record said so: the next run then finishes at once, without merging.
    std::error_code error;
    const bool placedBeforeTheKill = fs::file_size(destination, error) == static_cast<std::uintmax_t>(FILE_SIZE);
    RecordProperty("placedBeforeTheKill", placedBeforeTheKill ? "yes" : "no");

    FetchRun second({url});
    ASSERT_TRUE(second.waitForLineStartingWith("vorn-fetch: resuming download 1 (paused, ")) << second.stderrText();
    if (placedBeforeTheKill) {
        ASSERT_EQ(second.finish(), 0) << second.stderrText();
        EXPECT_EQ(second.result().value("status", ""), "completed") << second.stdoutText();
        EXPECT_EQ(test::sha256OfFile(destination), sourceHash);
    } else {
        expectCompleted(second);
    }
    EXPECT_EQ(askedRanges().size(), askedBefore) << "no byte is fetched twice";
}

TEST_F(FetchTest, AMissingFileEndsWithTheFailLineAndItsReason) {
    FetchRun missing({nginx->url("/files/missing.bin")});
    ASSERT_EQ(missing.finish(), 1) << missing.stderrText();
    EXPECT_EQ(missing.result().value("status", ""), "fail") << missing.stdoutText();
    EXPECT_NE(missing.result().value("reason", "").find("404"), std::string::npos) << missing.stdoutText();
}

/// vorn-fetch against a server scripted in the test process, in a home of its own.
class ScriptedFetchTest : public testing::Test {
protected:
    using Options = test::ScriptedServer::BodyOptions;

    ScriptedFetchTest() { test::pointHomeAt(home.path()); }

    /// `size` bytes of reproducible noise.
    static std::string noise(std::size_t size, std::uint32_t seed) {
        std::mt19937 random(seed);
        std::string bytes(size, '\0');
        for (auto& byte : bytes) {
            byte = static_cast<char>(random() & 0xFF);
        }
        return bytes;
    }
    static std::string sha256(const std::string& bytes) {
        test::TemporaryDirectory folder;
        test::writeFile(folder.path() / "bytes", bytes);
        return test::sha256OfFile(folder.path() / "bytes");
    }

    test::TemporaryDirectory home;
    test::ScriptedServer server;
};

TEST_F(ScriptedFetchTest, AFileReplacedWhilePausedIsResumedByTheNextRunAsTheNewFile) {
    struct Case {
        const char* name;
        std::string path;
        Options before;
        Options after;
    };
    const auto ranges = [] { return Options().withHeader("Accept-Ranges", "bytes"); };
    const std::vector<Case> cases = {
        {.name = "new etag",
         .path = "/etag.bin",
         .before = ranges().withHeader("ETag", "\"a1\"").withHeader("Last-Modified", "Mon, 01 Jun 2026 10:00:00 GMT"),
         .after = ranges().withHeader("ETag", "\"b2\"").withHeader("Last-Modified", "Mon, 01 Jun 2026 10:00:00 GMT")},
        {.name = "new date only",
         .path = "/date.bin",
         .before = ranges().withHeader("Last-Modified", "Mon, 01 Jun 2026 10:00:00 GMT"),
         .after = ranges().withHeader("Last-Modified", "Tue, 02 Jun 2026 11:00:00 GMT")},
    };
    const std::string first = noise(2'000'000, 1);
    const std::string second = noise(first.size(), 2);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::string& path = each.path;
        server.route(path, server.serveBytes(first, Options(each.before).atRate(100'000)));
        FetchRun paused({"--parts", "4", server.url(path)});
        ASSERT_TRUE(paused.waitForProgress(45)) << paused.stderrText();
        paused.signal(SIGTERM);
        ASSERT_EQ(paused.finish(), 143) << paused.stderrText();
        ASSERT_EQ(paused.result().value("status", ""), "paused") << paused.stdoutText();

        server.route(path, server.serveBytes(second, each.after));
        FetchRun resumed({"--verbose", server.url(path)});
        ASSERT_EQ(resumed.finish(), 0) << resumed.stderrText();
        EXPECT_NE(resumed.stderrText().find("File changed on server. Reinitializing."), std::string::npos);
        const auto destination = fs::path(resumed.result().value("path", ""));
        EXPECT_EQ(destination, Paths::documents() / path.substr(1));
        EXPECT_EQ(test::sha256OfFile(destination), sha256(second));
    }
}

TEST_F(ScriptedFetchTest, NamesAndFoldersThatAreNotUtf8KeepTheirBytesThroughAPauseAndShowAsReplacements) {
    struct Case {
        const char* name;
        std::string folder; // under the test's home: the HOME of the runs
        std::string urlPath;
        std::string servedPath; // as the server decodes it
        std::string fileName;   // on disk
    };
    const std::vector<Case> cases = {
        {.name = "name ending in FF FE",
         .folder = "plain",
         .urlPath = "/%FF%FE.bin",
         .servedPath = "/\xFF\xFE.bin",
         .fileName = "\xFF\xFE.bin"},
        {.name = "HOME with E9",
         .folder = "caf\xE9",
         .urlPath = "/data.bin",
         .servedPath = "/data.bin",
         .fileName = "data.bin"},
    };
    const std::string file = noise(1'000'000, 4);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto own = home.path() / each.folder;
        fs::create_directories(own);
        test::pointHomeAt(own);
        server.route(each.servedPath,
                     server.serveBytes(file, Options().withHeader("Accept-Ranges", "bytes").atRate(300'000)));
        FetchRun paused({"--parts", "3", server.url(each.urlPath)});
        ASSERT_TRUE(paused.waitForProgress(30)) << paused.stderrText();
        paused.signal(SIGTERM);
        ASSERT_EQ(paused.finish(), 143) << paused.stderrText();
        EXPECT_EQ(paused.result().value("status", ""), "paused") << paused.stdoutText();

        server.route(each.servedPath, server.serveBytes(file, Options().withHeader("Accept-Ranges", "bytes")));
        FetchRun resumed({server.url(each.urlPath)});
        ASSERT_EQ(resumed.finish(), 0) << resumed.stderrText();
        ASSERT_EQ(resumed.result().value("status", ""), "completed") << resumed.stdoutText();
        const auto shown = resumed.result().value("path", "");
        EXPECT_NE(shown.find("\xEF\xBF\xBD"), std::string::npos) << shown;
        const auto destination = Paths::documents() / each.fileName;
        EXPECT_EQ(test::sha256OfFile(destination), sha256(file));
    }
}

TEST_F(ScriptedFetchTest, AServerThatRefusesRangesWith503CompletesInTwentyRunsOfTwenty) {
    const std::string file = noise(1'000'000, 3);
    const std::string hash = sha256(file);
    // The refusals' bodies take a while, so that the parts' refusals meet the fall-back.
    server.route(
        "/busy.bin",
        [whole = server.serveBytes(file, Options().withHeader("Accept-Ranges", "bytes").withHeader("ETag", "\"busy\"")),
         refusal =
             server.serveBytes(std::string(20'000, 'x'), Options().ignoringRanges().withStatus(503).atRate(50'000))](
            const httplib::Request& request, httplib::Response& response) {
            request.has_header("Range") ? refusal(request, response) : whole(request, response);
        });
    int completed = 0;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        test::TemporaryDirectory own;
        test::pointHomeAt(own.path());
        FetchRun fetch({"--parts", "6", server.url("/busy.bin")});
        const int exit = fetch.finish();
        EXPECT_EQ(exit, 0) << fetch.stdoutText() << fetch.stderrText();
        EXPECT_EQ(fetch.result().value("status", ""), "completed") << fetch.stdoutText();
        EXPECT_EQ(test::sha256OfFile(fetch.result().value("path", "")), hash);
        completed += exit == 0 ? 1 : 0;
    }
    RecordProperty("completedRuns", std::to_string(completed) + " of 20");
}

TEST_F(ScriptedFetchTest, TwelvePartsCompleteWhenStartedUnderASmallSoftLimitOnOpenFiles) {
    // Twelve connections and twelve piece files, and more for the records and the network
    // loops: more than the soft limit below, which the tool raises to the hard one.
    const std::string file = noise(4'000'000, 7);
    server.route("/many.bin",
                 server.serveBytes(file, Options().withHeader("Accept-Ranges", "bytes").withHeader("ETag", "\"m\"")));
    rlimit ours{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &ours), 0);
    if (ours.rlim_max < 256) {
        GTEST_SKIP() << "the hard limit on open files is too low to show the difference";
    }
    rlimit small = ours;
    small.rlim_cur = 24;
    std::unique_ptr<FetchRun> fetch;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &small), 0);
    fetch = std::make_unique<FetchRun>(std::vector<std::string>{"--parts", "12", server.url("/many.bin")});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &ours), 0);
    ASSERT_EQ(fetch->finish(), 0) << fetch->stdoutText() << fetch->stderrText();
    EXPECT_EQ(fetch->result().value("status", ""), "completed");
    EXPECT_EQ(fetch->result().value("parts", 0), 12);
    EXPECT_EQ(test::sha256OfFile(fetch->result().value("path", "")), sha256(file));
}

TEST_F(ScriptedFetchTest, RangeAnswersInAContentCodingAreNotTakenForTheFilesBytes) {
    const std::string file = noise(1'000'000, 4);
    // What a server that compresses its 206 answers sends: a range of the right length
    // whose bytes are not the file's.
    const std::string coded = noise(file.size(), 5);
    server.route("/coded.bin", [whole = server.serveBytes(
                                    file, Options().withHeader("Accept-Ranges", "bytes").withHeader("ETag", "\"c\"")),
                                ranged = server.serveBytes(coded, Options()
                                                                      .withHeader("Accept-Ranges", "bytes")
                                                                      .withHeader("ETag", "\"c\"")
                                                                      .withHeader("Content-Encoding", "gzip"))](
                                   const httplib::Request& request, httplib::Response& response) {
        request.has_header("Range") ? ranged(request, response) : whole(request, response);
    });
    FetchRun fetch({"--parts", "4", server.url("/coded.bin")});
    ASSERT_EQ(fetch.finish(), 0) << fetch.stdoutText() << fetch.stderrText();
    EXPECT_EQ(fetch.result().value("parts", 0), 1) << "the download falls back to one whole answer";
    EXPECT_EQ(test::sha256OfFile(fetch.result().value("path", "")), sha256(file));
}

TEST_F(ScriptedFetchTest, TwoDataFoldersSavingIntoOneFolderAtOnceEachEndWithTheWholeFile) {
    // Each data folder numbers its downloads from 1: the two merges of one name meet.
    const std::string file = noise(2'000'000, 6);
    server.route("/shared.bin",
                 server.serveBytes(file, Options().withHeader("Accept-Ranges", "bytes").withHeader("ETag", "\"s\"")));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        test::TemporaryDirectory documents;
        test::TemporaryDirectory first;
        test::TemporaryDirectory second;
        std::vector<std::unique_ptr<FetchRun>> runs;
        for (const auto* own : {&first, &second}) {
            test::pointHomeAt(own->path());
            setenv("XDG_DOCUMENTS_DIR", documents.path().c_str(), 1);
            runs.push_back(
                std::make_unique<FetchRun>(std::vector<std::string>{"--parts", "8", server.url("/shared.bin")}));
        }
        test::pointHomeAt(home.path());
        std::set<std::string> paths;
        for (const auto& fetch : runs) {
            ASSERT_EQ(fetch->finish(), 0) << fetch->stdoutText() << fetch->stderrText();
            const auto path = fetch->result().value("path", "");
            paths.insert(path);
            EXPECT_EQ(test::sha256OfFile(path), sha256(file)) << path;
        }
        EXPECT_EQ(paths.size(), 2U) << "each run has a file of its own";
    }
}

} // namespace
} // namespace vorn
