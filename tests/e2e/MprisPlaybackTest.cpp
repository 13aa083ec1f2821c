// Drives the real program's music player the way the desktop's media keys and panel do:
// over MPRIS on a bus of the test's own, with the command-line client. The program runs
// offscreen in an empty home and plays into a silent sink that keeps time
// (VORN_SILENT_AUDIO), so the tracks take their real length.
#include "core/foundation/Paths.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Plays short generated tones in a running vorn and steers it with dbus-send, whose printed
// replies are searched as text. SetUp works in a fixed order: environment, settings, audio files,
// bus, and vorn last, since it inherits the bus address. The helpers build on each other: run
// executes a command, busCall makes it a D-Bus request, and call and property aim that at the
// player. The program reacts in its own time, so the tests mostly poll for a state. TearDown stops
// vorn before the bus.
extern char** environ;

namespace vorn {
namespace {

using namespace std::chrono_literals;

const std::string SERVICE = "org.mpris.MediaPlayer2.vorn";
const std::string OBJECT = "/org/mpris/MediaPlayer2";
const std::string PLAYER = "org.mpris.MediaPlayer2.Player";

struct Output {
    // Stays -1 when the command could not be started or was ended by a signal, so a comparison
    // with 0 covers those cases too.
    int status = -1;
    std::string text;
};

/// Runs `arguments` to its end and returns its exit status with what it printed (both streams).
Output run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int pipeEnds[2];
    // Close-on-exec keeps the original pipe ends out of the child. The copies that dup2 makes on 1
    // and 2 do not carry the flag and stay open there.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    pid_t pid = 0;
    // Looks the command up in PATH, which is why callers can pass bare names such as ffmpeg.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write end, or the read below would not see the end of the output
    // after the child has gone.
    close(pipeEnds[1]);
    Output output;
    char buffer[4096];
    // Drains the pipe before waiting for the child. The other way round, a child that fills the
    // pipe would block on writing while the parent waits for its exit.
    for (ssize_t n = 0; spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.text.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        output.status = WEXITSTATUS(status);
    }
    return output;
}

/// The text of the first quoted value that follows `after` in a printed reply.
std::optional<std::string> quotedAfter(const std::string& reply, const std::string& after) {
    const auto at = reply.find(after);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // Searching starts behind the whole of `after`. For a key such as "xesam:title" that includes
    // its closing quote, so the next quote opens the value: `"xesam:title" variant string "First
    // Tone"` gives First Tone.
    const auto open = reply.find('"', at + after.size());
    // A missing opening quote is passed on as npos, so the single check below covers both quotes.
    const auto close = open == std::string::npos ? open : reply.find('"', open + 1);
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return reply.substr(open + 1, close - open - 1);
}

/// A `file:` URI of `path` (spaces and the like percent-encoded).
std::string fileUri(const std::filesystem::path& path) {
    std::string uri = "file://";
    // Unsigned, because a UTF-8 byte above 127 could be negative as a plain char, which isalnum
    // does not accept. A space becomes %20, so "01 First.wav" turns into "01%20First.wav", while
    // slashes and dots stay as they are.
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) != 0 || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
            uri += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the closing null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri;
}

// Owns two child processes, a private bus and vorn, from SetUp to TearDown. Each test therefore
// begins with a player that has opened nothing yet.
class MprisPlaybackTest : public testing::Test {
protected:
    void SetUp() override {
        test::pointHomeAt(home.path());
        const auto runtime = home.path() / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("VORN_SILENT_AUDIO", "1", 1);
        // The browser tab loads its start page at once: a page here, and no host resolved.
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\" --disable-audio-output", 1);
        homepage.route("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<title>Home</title>", "text/html");
        });
        test::writeFile(home.path() / ".config" / "vorn" / "settings.json",
                        nlohmann::json{{"homepageURL", homepage.url("/")}}.dump());

        // Asked for after the home has been redirected, so that the files land in the folder the
        // child will use.
        documents = Paths::documents();
        // The number prefixes set the order the tests rely on for next and previous: First,
        // Second, Broken.
        makeTone(documents / "01 First.wav", "First Tone");
        makeTone(documents / "02 Second.wav", "Second Tone");
        test::writeFile(documents / "03 Broken.wav", "RIFF, but nothing after it\n");

        // The bus comes first: startBus sets the address in the environment, and vorn receives a
        // copy of that environment when it is spawned.
        startBus();
        startVorn();
    }

    void TearDown() override {
        // TearDown also runs when SetUp failed half way. The check matters because kill with -1,
        // the initial value, would signal every process the user may signal.
        if (vorn > 0) {
            kill(vorn, SIGTERM);
            int status = 0;
            waitpid(vorn, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "vorn did not quit cleanly";
        }
        // Stopped after vorn has ended, so the program still has its bus while it quits.
        if (bus > 0) {
            kill(bus, SIGTERM);
            waitpid(bus, nullptr, 0);
        }
        // Comes after the wait for vorn, so the log also holds what it printed while quitting.
        if (HasFailure()) {
            std::cerr << "--- vorn's output:\n" << test::readFile(home.path() / "vorn.log");
        }
    }

    static void makeTone(const std::filesystem::path& file, const std::string& title) {
        // Two seconds are long enough to pause and seek in, and short enough to reach the end
        // quickly. The title and artist are what the tests later look for in the metadata.
        const auto made = run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                               "-metadata", "title=" + title, "-metadata", "artist=Test Bench", file.string()});
        ASSERT_EQ(made.status, 0) << made.text;
    }

    /// A session bus of the test's own, never the user's.
    void startBus() {
        const auto socket = home.path() / "bus";
        const std::string address = "--address=unix:path=" + socket.string();
        // With --nofork the daemon stays the process that was spawned, so `bus` is the right pid
        // to signal and reap.
        char* arguments[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                             const_cast<char*>("--nofork"), const_cast<char*>(address.c_str()), nullptr};
        ASSERT_EQ(posix_spawnp(&bus, "dbus-daemon", nullptr, nullptr, arguments, environ), 0);
        // Set in the test's own environment, where both the dbus-send calls and vorn pick it up.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
        // The spawn returns before the daemon listens. GetId is answered by the bus itself, so it
        // succeeds as soon as the bus is up and needs no other program.
        ASSERT_TRUE(waitUntil([&] {
            return busCall("org.freedesktop.DBus", "/", "org.freedesktop.DBus.GetId").status == 0;
        })) << "the bus did not come up";
    }

    void startVorn() {
        const std::string program = VORN_EXECUTABLE;
        const auto log = (home.path() / "vorn.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        const int spawned = posix_spawn(&vorn, program.c_str(), &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        // Asks the bus, not vorn, whether the name is taken. While vorn is still starting the
        // answer is a plain false rather than an error. The limit is 60 seconds here, as a full
        // launch takes longer than a reply.
        ASSERT_TRUE(waitUntil(
            [&] {
                return busCall("org.freedesktop.DBus", "/", "org.freedesktop.DBus.NameHasOwner", {"string:" + SERVICE})
                           .text.find("boolean true") != std::string::npos;
            },
            60s))
            << "vorn did not take its name on the bus";
    }

    static Output busCall(const std::string& destination, const std::string& object, const std::string& method,
                          const std::vector<std::string>& arguments = {}) {
        // dbus-send expects options, then object and method, then arguments with a type prefix
        // such as "string:". --print-reply makes it wait for the answer and exit with a failure
        // when that answer is an error, which the status checks depend on.
        std::vector<std::string> command = {
            "dbus-send", "--session", "--print-reply", "--reply-timeout=10000", "--dest=" + destination,
            object,      method};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run(command);
    }
    static Output call(const std::string& method, const std::vector<std::string>& arguments = {}) {
        return busCall(SERVICE, OBJECT, PLAYER + "." + method, arguments);
    }
    static std::string property(const std::string& name) {
        return busCall(SERVICE, OBJECT, "org.freedesktop.DBus.Properties.Get", {"string:" + PLAYER, "string:" + name})
            .text;
    }
    // This and the next two read one value out of a printed reply. When the key is not found they
    // give "?" or an empty text, which matches none of the states and titles the tests wait for.
    static std::string status() { return quotedAfter(property("PlaybackStatus"), "variant").value_or("?"); }
    static std::string title() { return quotedAfter(property("Metadata"), "\"xesam:title\"").value_or(""); }
    static std::string trackId() { return quotedAfter(property("Metadata"), "\"mpris:trackid\"").value_or(""); }
    static double position() {
        const auto reply = property("Position");
        const auto at = reply.find("int64 ");
        // MPRIS gives the position in microseconds, so "int64 1500000" becomes 1.5. The 6 skips
        // "int64 " itself. Without a number the result is -1, which fails a check for a minimum
        // position.
        return at == std::string::npos ? -1.0 : std::stod(reply.substr(at + 6)) / 1e6;
    }
    Output openUri(const std::filesystem::path& file) { return call("OpenUri", {"string:" + fileUri(file)}); }
    void setPosition(double seconds) {
        // MPRIS ignores SetPosition when the given id is not that of the current track, so the id
        // is read right before the call. Seconds are rounded to whole microseconds: 1.7 is sent as
        // 1700000.
        const auto id = trackId();
        ASSERT_FALSE(id.empty());
        const auto done =
            call("SetPosition", {"objpath:" + id, "int64:" + std::to_string(std::llround(seconds * 1e6))});
        ASSERT_EQ(done.status, 0) << done.text;
    }

    static bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(50ms); // polling another process
        }
        // Asks once more after the deadline, so a state reached during the last sleep still
        // counts.
        return done();
    }
    bool playing(const std::string& wantedTitle) {
        // Both must hold in the same poll: after Next the state can still read Playing while the
        // title is that of the track before.
        return waitUntil([&] { return status() == "Playing" && title() == wantedTitle; });
    }
    // With WNOHANG, 0 means that the child exists and has not ended.
    bool vornRuns() const { return waitpid(vorn, nullptr, WNOHANG) == 0; }

    test::TemporaryDirectory home;
    test::ScriptedServer homepage;
    std::filesystem::path documents;
    pid_t bus = -1;
    pid_t vorn = -1;
};

// One pass through the controls on a single running player: open, pause, resume, seek, next,
// previous, the change at a track's end and refused files. Each step starts from the state the one
// before left.
TEST_F(MprisPlaybackTest, aFileFromTheDesktopPlaysAndTheMediaKeysDriveIt) {
    ASSERT_EQ(status(), "Stopped");
    const auto opened = openUri(documents / "01 First.wav");
    ASSERT_EQ(opened.status, 0) << opened.text;
    ASSERT_TRUE(playing("First Tone")) << status() << " " << title();
    EXPECT_NE(property("Metadata").find("Test Bench"), std::string::npos);

    ASSERT_EQ(call("Pause").status, 0);
    EXPECT_TRUE(waitUntil([] { return status() == "Paused"; }));
    ASSERT_EQ(call("PlayPause").status, 0);
    EXPECT_TRUE(waitUntil([] { return status() == "Playing"; }));

    setPosition(1.0);
    // A lower bound, because the track plays on between the seek and the reading.
    EXPECT_GE(position(), 1.0);
    ASSERT_EQ(call("Next").status, 0);
    EXPECT_TRUE(playing("Second Tone"));
    ASSERT_EQ(call("Previous").status, 0);
    EXPECT_TRUE(playing("First Tone"));

    // Its end starts the next one.
    setPosition(1.7);
    // Seeking to 1.7 in a 2 second tone leaves about 0.3 seconds, well within the 10 seconds that
    // playing() waits.
    EXPECT_TRUE(playing("Second Tone"));

    // Files from elsewhere are refused and change nothing.
    const auto outside = home.path() / "Music" / "Elsewhere.wav";
    std::filesystem::create_directories(outside.parent_path());
    std::filesystem::copy_file(documents / "01 First.wav", outside);
    // Three ways to leave the documents folder: a direct path, the same file reached through "..",
    // and another scheme. The file outside is a copy of a playable tone, so its content gives no
    // ground for refusing it.
    for (const auto& uri : {fileUri(outside), fileUri(documents / ".." / ".." / "Music" / "Elsewhere.wav"),
                            std::string("http://127.0.0.1:9/01%20First.wav")}) {
        SCOPED_TRACE(uri);
        const auto refused = call("OpenUri", {"string:" + uri});
        EXPECT_NE(refused.status, 0);
        // dbus-send reports errors on stderr, and the name is found here because run collects both
        // streams.
        EXPECT_NE(refused.text.find("org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos) << refused.text;
    }
    EXPECT_EQ(title(), "Second Tone");
}

// Starts on the second tone, so the track that follows it is the broken file. The player is
// expected to stop there, and the process to live on and still play a good file.
TEST_F(MprisPlaybackTest, aBrokenNextFileStopsAndTheProgramPlaysOn) {
    ASSERT_EQ(openUri(documents / "02 Second.wav").status, 0);
    ASSERT_TRUE(playing("Second Tone"));

    setPosition(1.7);
    EXPECT_TRUE(waitUntil([] { return status() == "Stopped"; })) << status() << " " << title();
    // The path MPRIS reserves for "no current track". A reply without an id gives no value and
    // fails the comparison as well.
    EXPECT_EQ(quotedAfter(property("Metadata"), "\"mpris:trackid\""), "/org/mpris/MediaPlayer2/TrackList/NoTrack");

    EXPECT_TRUE(vornRuns());
    ASSERT_EQ(openUri(documents / "01 First.wav").status, 0);
    EXPECT_TRUE(playing("First Tone"));
}

} // namespace
} // namespace vorn
