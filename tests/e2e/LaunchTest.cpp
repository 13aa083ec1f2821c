// Starts the real program offscreen in an empty home, the way a user's first start
// happens, and stops it as the system would (SIGTERM).
#include "core/browser/BrowserTabEntryStore.h"
#include "core/foundation/DataFolderLock.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Uuid.h"
#include "core/store/Database.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

// Runs the vorn executable as a child process in a home of its own and judges it by what it leaves
// outside itself: settings file, event log, database, requests to a local homepage and exit
// status. The fixture puts the settings and environment in place, the child inherits them through
// `environ`, and runUntil covers one start from spawn to SIGTERM. Tests that need two programs at
// once use start and waitFor, and send their own signals. Files outlive a start within a test, so
// marks in the event log add up and a second start waits for a count of 2.
extern char** environ;

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Wall-clock time, because it is compared with dates that another process writes. The deadlines in
// this code use steady_clock instead, which a change of the system time does not move.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Json readJson(const std::filesystem::path& file) {
    // With exceptions off, a file caught half written gives a discarded value instead of a throw.
    // A polling condition then sees no object and asks again 20 ms later.
    return Json::parse(test::readFile(file), nullptr, false);
}

// Counts occurrences, not lines: two matches on one line give 2. The search resumes one character
// after the last match, so "aa" is found twice in "aaa".
std::size_t countLines(const std::filesystem::path& file, const std::string& text) {
    const std::string contents = test::readFile(file);
    std::size_t count = 0;
    for (auto at = contents.find(text); at != std::string::npos; at = contents.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// Gives each test its own home and homepage server. Starting the program is left to the test body,
// so a test can change files before a start or between two starts.
class LaunchTest : public testing::Test {
protected:
    void SetUp() override {
        test::pointHomeAt(home.path());
        const auto runtime = home.path() / "runtime";
        std::filesystem::create_directories(runtime);
        // The XDG rules ask for a runtime directory with mode 0700. create_directories follows the
        // umask, so the bits are replaced afterwards.
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The browser tab loads its start page at once: a page here, and no host resolved.
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\" --disable-audio-output", 1);
        homepage.route("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<title>Home</title>", "text/html");
        });
        // The program finds a settings file holding this single key, so the other keys that appear
        // later were written by the program itself.
        test::writeFile(settingsFile, Json{{"homepageURL", homepage.url("/")}}.dump());
    }

    /// Starts vorn, waits until `ready()` (polling the files it writes), sends SIGTERM
    /// and returns the exit status.
    int runUntil(const std::function<bool()>& ready) {
        // The string must outlive the spawn call, since the argument array holds a pointer into it
        // rather than a copy.
        const std::string program = VORN_EXECUTABLE;
        char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return -1;
        }
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        bool becameReady = false;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            // Asked before the check for an ended child, so a condition met just as the child ends
            // still counts. The waitpid after the loop then collects its status.
            if (ready()) {
                becameReady = true;
                break;
            }
            // With WNOHANG the result is 0 while the child runs and its pid once it has ended.
            // That call also reaps it, so the function returns here and does not signal a pid that
            // is no longer its child.
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ADD_FAILURE() << "vorn ended before it was ready";
                return -1;
            }
            std::this_thread::sleep_for(20ms); // polling files another process writes
        }
        // An expectation rather than an early return: after a timeout the child must still be
        // stopped and reaped below.
        EXPECT_TRUE(becameReady) << "vorn did not finish its launch";
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
        // A child that handles SIGTERM and exits normally gives its own status, while one killed
        // by it gives 128 + 15 = 143. A test that asks for 0 therefore also asks for an orderly
        // quit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    test::TemporaryDirectory home;
    test::ScriptedServer homepage;
    // Both paths are built from `home` by member initialisers, so `home` has to stay declared
    // above them.
    std::filesystem::path settingsFile = home.path() / ".config" / "vorn" / "settings.json";
    std::filesystem::path eventLog = home.path() / ".local" / "share" / "vorn" / "events.jsonl";
};

TEST_F(LaunchTest, FirstStartWritesTheDefaultsAndASecondStartChangesNone) {
    // The 20 settings whose value is the same in every run. The two dates, the homepage address
    // and the tab's id differ from run to run and are checked one by one further down.
    // Json::array() is spelled out because empty braces would make a null.
    const Json expected = {
        {"searchEngine", 0},
        {"chunkNumber", 6},
        {"interstitialAdTimer", 2},
        {"askReviewTimer", 50},
        {"askReviewTries", 0},
        {"downloadFolder", Json::array()},
        {"enableFileServer", false},
        {"blockPopups", true},
        {"blockAds", true},
        {"didRateApp", false},
        // The window's first showing is the first activation ever, which records it.
        {"firstLaunch", false},
        {"adRulesAvailable", true},
        {"didShowEmbeddedInfo", false},
        {"didShowPageCheck", false},
        {"adRulesVersion", 3},
        {"historyTabIndex", 0},
        {"fileOrdering", 0},
        {"fileSorting", true},
        {"downloadOverWifi", false},
        {"trackAuthSet", false},
    };
    // Ready once every key is there (with the homepage set here and the tab shown first),
    // the browser tab has asked for its start page, the bundled rule list has been compiled and the
    // window's first showing (the first activation) has been recorded; the compile ends
    // on its own thread, so either may come first.
    const auto launched = [&] {
        const Json settings = readJson(settingsFile);
        // 24 is the 20 fixed settings plus the four that vary. is_object() must come first,
        // because value() throws on anything else. The fallbacks are the unready answers: a
        // missing adRulesAvailable reads as false and a missing firstLaunch as true, so neither
        // can pass for a finished launch.
        return settings.is_object() && settings.size() == 24 && settings.value("adRulesAvailable", false) &&
               !settings.value("firstLaunch", true) && homepage.requestCount("/") > 0;
    };

    // Taken on both sides of the run, so a date the program sets during it must lie between the
    // two.
    const std::int64_t before = nowMs();
    ASSERT_EQ(runUntil(launched), 0);
    const std::int64_t after = nowMs();

    const Json first = readJson(settingsFile);
    ASSERT_TRUE(first.is_object());
    for (const auto& [key, value] : expected.items()) {
        EXPECT_EQ(first[key], value) << key;
    }
    const std::int64_t reviewDate = first["lastAskReviewDate"]["$date"].get<std::int64_t>();
    EXPECT_GE(reviewDate, before);
    EXPECT_LE(reviewDate, after);
    // Both dates are in milliseconds, so the second lies exactly two minutes after the first.
    // Exact equality leaves no room for two clock readings that differ.
    EXPECT_EQ(first["appOpenAdTimer"]["$date"].get<std::int64_t>() - reviewDate, 120'000);
    EXPECT_EQ(first["homepageURL"], homepage.url("/"));
    EXPECT_TRUE(first["lastViewedBrowserTab"].is_string());

    // The second start has launched once it has started its outside clients again.
    ASSERT_EQ(runUntil([&] { return countLines(eventLog, "\"crash-reporting\"") == 2; }), 0);
    // Compares the whole document, including both dates and the tab's id, so a key that was added,
    // dropped or renewed by the second start fails here.
    EXPECT_EQ(readJson(settingsFile), first);
}

/// Starts `program` with `arguments` (stdout and stderr to `output`); its pid.
pid_t start(const std::string& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child in the order they were added. stdout must be opened before
    // stderr is made a copy of it, and both then write through one open file, which keeps their
    // output in sequence.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The array holds pointers into `program` and `arguments`, which the caller keeps alive until
    // the spawn returns. The closing null marks its end.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A failed spawn is recorded and turned into -1, which callers catch by asking for a pid above
    // 0. The file actions are released on both paths.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << program;
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

/// The exit status of `pid`, or 128 + its signal; -1 when it did not end within `timeout`.
int waitFor(pid_t pid, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // waitpid gives 0 while the child runs, so the loop ends when it has been reaped. On a timeout
    // the child is left as it is, and -1 cannot be mistaken for an exit status, which is 0 or
    // more.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Several processes meet at one data folder. The first start owns it, a second one ends with 0
// after bringing the first forward, and the fetch tool is turned away with a reason. Once the
// owner is killed, a fresh start must launch normally.
TEST_F(LaunchTest, ALaterStartHandsOverToTheRunningOneAndNoToolTouchesItsData) {
    const auto firstLog = home.path() / "first.log";
    const pid_t first = start(VORN_EXECUTABLE, {}, firstLog);
    ASSERT_GT(first, 0);
    // The event log serves as the sign of a finished launch, as this test does not go through
    // runUntil, which would stop the program as soon as it was ready.
    const auto launched = [&] { return countLines(eventLog, "\"crash-reporting\"") == 1; };
    for (const auto deadline = std::chrono::steady_clock::now() + 60s;
         !launched() && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(20ms); // polling a file another process writes
    }
    ASSERT_TRUE(launched()) << test::readFile(firstLog);

    const pid_t second = start(VORN_EXECUTABLE, {}, home.path() / "second.log");
    EXPECT_EQ(waitFor(second), 0) << test::readFile(home.path() / "second.log");
    // The second start's exit says nothing about when the first one writes its message, so the
    // first one's log is polled for up to 10 seconds.
    const auto cameForward = [&] {
        return test::readFile(firstLog).find("A later start came to this window") != std::string::npos;
    };
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         !cameForward() && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(cameForward()) << test::readFile(firstLog);

    // The headless tool may not share the app's data folder either.
    const auto fetchLog = home.path() / "fetch.log";
    const pid_t fetch = start(VORN_FETCH_EXECUTABLE, {"http://127.0.0.1:1/file.bin"}, fetchLog);
    EXPECT_EQ(waitFor(fetch), 1);
    // Both output streams share the log, so parsing starts at the last `{` and skips whatever was
    // printed before. This works for a flat object; a nested one would move the cut inside it.
    const Json line = Json::parse(test::readFile(fetchLog).substr(test::readFile(fetchLog).rfind('{')), nullptr, false);
    // The reason is compared as well as the status, because 1 alone does not say that the data
    // folder was the cause.
    EXPECT_EQ(line.value("reason", ""), "another Vorn process is using this data folder") << test::readFile(fetchLog);

    // Killed, the app lets go of the folder: the next start owns it and launches.
    kill(first, SIGKILL);
    // Expects 128 + 9 = 137. Waiting also makes sure that the process is gone before the next
    // start tries to take the folder.
    EXPECT_EQ(waitFor(first), 128 + SIGKILL);
    // The event log survives the kill, so the mark of the first launch is still there and the new
    // one makes it 2.
    ASSERT_EQ(runUntil([&] { return countLines(eventLog, "\"crash-reporting\"") == 2; }), 0);
}

// Plays the owner's part inside the test process: first it holds the folder without a socket, then
// it opens the socket and reads what the later start sends.
TEST_F(LaunchTest, AStartWhileTheOwnerIsNotListeningYetWaitsForItAndHandsOver) {
    // The test owns the data folder as an app does between taking it and listening.
    const auto folder = Paths::applicationSupport();
    // Held in a variable until the test ends, so the later start finds the folder taken throughout
    // and cannot become the owner itself.
    auto ownership = DataFolderLock::acquire(folder);
    ASSERT_TRUE(ownership);
    const auto laterLog = home.path() / "later.log";
    const pid_t later = start(VORN_EXECUTABLE, {}, laterLog);
    ASSERT_GT(later, 0);
    std::this_thread::sleep_for(1500ms);
    int status = 0;
    // A result of 0 means the child is still running after 1.5 seconds without a listener. An
    // ended child would give its pid instead.
    ASSERT_EQ(waitpid(later, &status, WNOHANG), 0) << "gave up at once: " << test::readFile(laterLog);

    // Now the owner listens, where the app would: the later start reaches it.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name is derived from the folder and the directory from the environment, which the child
    // inherits, so both sides arrive at the same path without exchanging it.
    const auto socketPath = std::filesystem::temp_directory_path() / DataFolderLock::handOverName(folder);
    // bind fails if the path already exists, even when nobody listens on it.
    std::filesystem::remove(socketPath);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    pollfd waiting{.fd = listener, .events = POLLIN, .revents = 0};
    // Gives 1 when a connection is waiting and 0 after 10 seconds, so the accept below does not
    // block on a later start that stays away.
    ASSERT_EQ(poll(&waiting, 1, 10'000), 1) << test::readFile(laterLog);
    const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);
    std::string said;
    char buffer[64];
    // A stream may deliver the message in pieces, so reading goes on up to the newline. The
    // newline is looked for before each read, since another read after the complete message could
    // block. A closed connection or an error also ends the loop.
    for (ssize_t got = 0;
         said.find('\n') == std::string::npos && (got = read(connection, buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(connection);
    EXPECT_EQ(said, "activate\n");
    EXPECT_EQ(waitFor(later), 0) << test::readFile(laterLog);
    close(listener);
    std::filesystem::remove(socketPath);
    // It handed over without opening anything of the folder.
    EXPECT_FALSE(std::filesystem::exists(folder / Database::FILE_NAME));
}

// The first start creates one tab. The test then swaps in four tabs and picks the remembered one
// while the program is stopped, and the second start shows which pages load and which rows are
// kept.
TEST_F(LaunchTest, TheBrowserKeepsItsTabsAndARestartLoadsOnlyTheRememberedOne) {
    const auto database = home.path() / ".local" / "share" / "vorn" / Database::FILE_NAME;
    // Opens the database anew for each call, and is called between runs, when vorn has ended.
    // Sorting by orderNo lets the checks below use fixed positions whatever order the store
    // returns.
    const auto storedTabs = [&] {
        auto rows = BrowserTabEntryStore(Database::open(database)).all();
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.orderNo < b.orderNo; });
        return rows;
    };
    ASSERT_EQ(runUntil([&] {
                  return readJson(settingsFile).contains("lastViewedBrowserTab") && homepage.requestCount("/") > 0;
              }),
              0);
    const auto first = storedTabs();
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first.front().orderNo, 1);
    EXPECT_EQ(readJson(settingsFile)["lastViewedBrowserTab"], first.front().id);

    // The tabs that are expected to stay unloaded get a page too, so a wrong request would meet a
    // working page like the remembered one does.
    for (const std::string name : {"a", "b", "c", "junk"}) {
        homepage.route("/" + name + ".html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<title>page</title>", "text/html");
        });
    }
    // The variables are named after their orderNo. Sorted, they come out as -1, 0, 5, which is the
    // order negative, zero, five checked at the end. The fourth row's id, "junk", is not a UUID,
    // and that row is expected to be gone.
    const std::string five = makeUuidString();
    const std::string negative = makeUuidString();
    const std::string zero = makeUuidString();
    BrowserTabEntryStore(Database::open(database))
        .replaceAll({
            {.id = five, .lastVisitedUrl = homepage.url("/a.html"), .orderNo = 5},
            {.id = negative, .lastVisitedUrl = homepage.url("/b.html"), .orderNo = -1},
            {.id = zero, .lastVisitedUrl = homepage.url("/c.html"), .orderNo = 0},
            {.id = "junk", .lastVisitedUrl = homepage.url("/junk.html"), .orderNo = 2},
        });
    // Reads, changes one key and writes back, so the settings from the first start stay in place.
    // This is done between runs, while the program is not there to write the file as well.
    Json settings = readJson(settingsFile);
    settings["lastViewedBrowserTab"] = zero;
    test::writeFile(settingsFile, settings.dump());
    // The first start already asked for the homepage, so the later check compares with this count
    // instead of 0.
    const std::size_t homeRequests = homepage.requestCount("/");

    // Remembers across polls when the remembered page was first requested. It is empty until then
    // and set once, so the 2 seconds run from the first request and are not restarted by later
    // polls.
    const auto shownFor = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
    ASSERT_EQ(runUntil([&] {
                  if (!*shownFor && homepage.requestCount("/c.html") > 0) {
                      *shownFor = std::chrono::steady_clock::now();
                  }
                  // A while after the remembered page, to see that no other one follows.
                  return *shownFor && std::chrono::steady_clock::now() - **shownFor > 2s;
              }),
              0);
    EXPECT_EQ(homepage.requestCount("/a.html"), 0U);
    EXPECT_EQ(homepage.requestCount("/b.html"), 0U);
    EXPECT_EQ(homepage.requestCount("/junk.html"), 0U);
    EXPECT_EQ(homepage.requestCount("/"), homeRequests);
    const auto kept = storedTabs();
    // Four rows went in and three remain: the second start removed the one with the malformed id.
    ASSERT_EQ(kept.size(), 3U);
    EXPECT_EQ(kept[0].id, negative);
    EXPECT_EQ(kept[1].id, zero);
    EXPECT_EQ(kept[2].id, five);
    EXPECT_EQ(kept[1].lastVisitedUrl, homepage.url("/c.html"));
}

/// The window coming into view is the application's activation.
class LifecycleTest : public LaunchTest {};

// Runs two starts in one home and reads the event log once both have ended, which separates what
// happens per start from what happens once.
TEST_F(LifecycleTest, EachStartIsAnActivationAndOnlyTheFirstEverOpensTheApp) {
    // Matches raw text, so it depends on the log writing these two keys side by side, in this
    // order and without spaces.
    const std::string adsStarted = R"("client":"ads","event":"start")";
    ASSERT_EQ(runUntil([&] { return countLines(eventLog, adsStarted) == 1; }), 0);
    ASSERT_EQ(runUntil([&] { return countLines(eventLog, adsStarted) == 2; }), 0);

    std::size_t firstOpen = 0;
    std::size_t signedUp = 0;
    std::istringstream lines(test::readFile(eventLog));
    for (std::string line; std::getline(lines, line);) {
        // A line that is not valid JSON becomes a discarded value, and value() then throws, so a
        // damaged log line fails the test.
        const Json entry = Json::parse(line, nullptr, false);
        const auto event = entry.value("event", std::string());
        if (entry.value("client", std::string()) != "product-analytics") {
            continue;
        }
        if (event == "First App Open") {
            ++firstOpen;
        } else if (event == "Signed Up") {
            ++signedUp;
            EXPECT_EQ(entry["properties"].value("App Locale", std::string()), "en") << line;
        }
    }
    // Two starts give one "First App Open" but two "Signed Up" events, so the first belongs to the
    // home and the second to the start.
    EXPECT_EQ(firstOpen, 1u);
    EXPECT_EQ(signedUp, 2u);
    EXPECT_EQ(readJson(settingsFile).value("firstLaunch", true), false);
}

// Gives settings the wrong type, such as text where a number, a list or a date belongs, and a
// number of 2 to the power of 62, which does not fit in 32 bits.
TEST_F(LifecycleTest, HostileSettingsValuesStartAndQuitCleanlyAndStayAsTheyWere) {
    Json hostile = Json::parse(R"({"chunkNumber": "twelve", "downloadFolder": "Music", "searchEngine": 9,
                                   "askReviewTries": 4611686018427387904, "appOpenAdTimer": "soon"})");
    hostile["homepageURL"] = homepage.url("/");
    test::writeFile(settingsFile, hostile.dump());
    const std::string adsStarted = R"("client":"ads","event":"start")";
    // The second start reads the file as the first one left it, so the values must survive a full
    // run and also be bearable when read again.
    for (std::size_t start = 1; start <= 2; ++start) {
        ASSERT_EQ(runUntil([&] { return countLines(eventLog, adsStarted) == start; }), 0) << "start " << start;
    }
    const Json settings = readJson(settingsFile);
    EXPECT_EQ(settings["chunkNumber"], "twelve");
    EXPECT_EQ(settings["downloadFolder"], "Music");
    EXPECT_EQ(settings["searchEngine"], 9);
    EXPECT_EQ(settings["appOpenAdTimer"], "soon");
}

} // namespace
} // namespace vorn
