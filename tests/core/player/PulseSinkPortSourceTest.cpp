// The sound-server side against a real server of our own: a user daemon with two null
// sinks on a socket in a temporary folder (null sinks have no ports, so which ports make
// which change is SinkPortStateTest's; here: readings, their triggers, the server gone).
#include "core/foundation/Debug.h"
#include "core/player/PulseSinkPortSource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <pulse/introspect.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vorn;
using namespace std::chrono_literals;

namespace {

/// A sound server of the test's own, stopped with it.
class SoundServer {
public:
    explicit SoundServer(const std::filesystem::path& dir) : m_socket(dir / "native") {
        // The server is started with -n, which skips its default script, so this one decides
        // everything it loads. The default sink is set by name to make the first reading
        // predictable.
        const auto script = dir / "default.pa";
        test::writeFile(script, "load-module module-native-protocol-unix auth-anonymous=1 socket=" + m_socket.string() +
                                    "\nload-module module-null-sink sink_name=first"
                                    "\nload-module module-null-sink sink_name=second"
                                    "\nset-default-sink first\n");
        // Built before the fork so that the child has nothing left to allocate. In a process with
        // several threads, an allocation between fork and exec could wait for a lock that no
        // thread in the child will ever release.
        const std::string scriptArgument = "--file=" + script.string();
        m_pid = ::fork();
        // The child asks to be killed when its parent thread dies, so a crashing test leaves no
        // daemon behind. If the exec fails it leaves through _exit, which runs none of the exit
        // handlers and flushes none of the buffers copied from the test process.
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::execlp("pulseaudio", "pulseaudio", "-n", scriptArgument.c_str(), "--daemonize=no", "--exit-idle-time=-1",
                     "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "--log-level=error",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~SoundServer() { stop(); }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // The fork returns long before the socket accepts anyone, so this asks the server for its info
    // every 20 ms until an answer comes. It gives up after about 10 seconds, which is also how a
    // missing pulseaudio program shows.
    [[nodiscard]] bool waitUntilListening() const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (control("info")) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    [[nodiscard]] std::string address() const { return "unix:" + m_socket.string(); }
    /// Runs the server's command-line client on it.
    [[nodiscard]] bool control(const std::string& arguments) const {
        // The command goes through a shell, which splits `arguments` into words and drops both
        // outputs. The result is 0 only when the client ran and exited with 0, so a missing pactl
        // counts as a failure too.
        return std::system(("pactl --server=" + address() + " " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
    // Kills the server without letting it say goodbye to its clients, then reaps it. Tests call
    // this to make the server vanish, and the destructor calls it again.
    void stop() {
        // The check makes a second call do nothing and covers a failed fork, which leaves -1 here.
        // Passing -1 to kill would signal every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    std::filesystem::path m_socket;
    pid_t m_pid = -1;
};

/// The readings a source hands over, from its thread.
class Readings {
public:
    // The handler keeps a pointer to this object and is called from the source's thread, so the
    // Readings must outlive the source. The tests declare it first, which destroys it last.
    SinkPortSource::Handler handler() {
        return [this](const std::optional<SinkPortState>& state) {
            const std::lock_guard lock(m_mutex);
            m_readings.push_back(state);
            m_changed.notify_all();
        };
    }
    /// Waits until some reading satisfies `wanted`.
    bool waitFor(const std::function<bool(const std::optional<SinkPortState>&)>& wanted) {
        std::unique_lock lock(m_mutex);
        // Looks through all readings so far and not just the newest, so one that arrived before
        // the call counts as well. `wanted` runs with the mutex held; after 10 seconds without a
        // match the result is false.
        return m_changed.wait_for(lock, 10s, [&] { return std::any_of(m_readings.begin(), m_readings.end(), wanted); });
    }
    std::size_t count(const std::function<bool(const std::optional<SinkPortState>&)>& wanted) {
        const std::lock_guard lock(m_mutex);
        return static_cast<std::size_t>(std::count_if(m_readings.begin(), m_readings.end(), wanted));
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::optional<SinkPortState>> m_readings;
};

// An empty reading means the server is gone, so it matches no sink name.
bool isSink(const std::optional<SinkPortState>& state, const std::string& sink) {
    return state && state->sink == sink;
}

bool isGone(const std::optional<SinkPortState>& state) {
    return !state;
}

TEST(PulseSinkPortSourceTest, readsTheDefaultSinkAgainWhenItChangesAndReportsTheServerGoneOnce) {
    test::TemporaryDirectory dir;
    SoundServer server(dir.path());
    ASSERT_TRUE(server.waitUntilListening()) << "no sound server came up (pulseaudio comes with scripts/setup)";
    DebugCapture log;
    Readings readings;
    PulseSinkPortSource source({.server = server.address()});
    source.start(readings.handler());

    // The source must have read the first sink before the default moves. Otherwise the reading of
    // the second could be the initial one and would not show that a change triggers a new reading.
    ASSERT_TRUE(readings.waitFor([](const auto& state) { return isSink(state, "first"); }));
    ASSERT_TRUE(server.control("set-default-sink second"));
    ASSERT_TRUE(readings.waitFor([](const auto& state) { return isSink(state, "second"); }));

    server.stop();
    ASSERT_TRUE(readings.waitFor(isGone));
    // Leaves time for a repeated report to arrive. Counting straight after the first empty reading
    // would pass even if a second one followed.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(readings.count(isGone), 1U);
    EXPECT_EQ(log.count("no sound server"), 1U);
}

TEST(PulseSinkPortSourceTest, withoutAServerItGivesUpQuietlyAndGoesAtOnce) {
    test::TemporaryDirectory dir;
    DebugCapture log;
    {
        Readings readings;
        PulseSinkPortSource source({.server = "unix:" + (dir.path() / "nobody-listens").string()});
        source.start(readings.handler());
        ASSERT_TRUE(readings.waitFor(isGone));
        // The predicate accepts everything, so this counts all readings: the empty one is the only
        // one handed over.
        EXPECT_EQ(readings.count([](const auto&) { return true; }), 1U);
    }
    EXPECT_EQ(log.count("no sound server"), 1U);
    // Gone before it even tried.
    PulseSinkPortSource source({.server = "unix:" + (dir.path() / "nobody-listens").string()});
    // The source is destroyed right after its start, perhaps while it is still connecting. The
    // test passes when that destruction returns.
    source.start([](const std::optional<SinkPortState>&) {});
}

TEST(PulseSinkPortSourceTest, aSinkAsTheServerDescribesIt) {
    pa_sink_port_info speaker{};
    speaker.name = "analog-output-speaker";
    speaker.type = PA_DEVICE_PORT_TYPE_SPEAKER;
    speaker.available = PA_PORT_AVAILABLE_UNKNOWN;
    pa_sink_port_info headphones{};
    headphones.name = "analog-output-headphones";
    headphones.type = PA_DEVICE_PORT_TYPE_HEADPHONES;
    headphones.available = PA_PORT_AVAILABLE_NO;
    // With no type from the server the name has to decide: "analog-output-headphones-2" is
    // expected to come out as headphones.
    pa_sink_port_info untyped{};
    untyped.name = "analog-output-headphones-2";
    untyped.type = PA_DEVICE_PORT_TYPE_UNKNOWN;
    untyped.available = PA_PORT_AVAILABLE_YES;
    // The list ends with a null pointer, as the server library hands it over, and n_ports below
    // does not count that entry.
    pa_sink_port_info* ports[] = {&speaker, &headphones, &untyped, nullptr};
    pa_sink_info sink{};
    sink.name = "alsa_output.analog-stereo";
    sink.n_ports = 3;
    sink.ports = ports;
    sink.active_port = &speaker;

    const auto state = sinkPortStateOf(sink);
    EXPECT_EQ(state, (SinkPortState{.sink = "alsa_output.analog-stereo",
                                    .ports = {{.name = "analog-output-speaker",
                                               .type = AudioPortType::builtInSpeaker,
                                               .availability = PortAvailability::unknown},
                                              {.name = "analog-output-headphones",
                                               .type = AudioPortType::headphones,
                                               .availability = PortAvailability::unavailable},
                                              {.name = "analog-output-headphones-2",
                                               .type = AudioPortType::headphones,
                                               .availability = PortAvailability::available}},
                                    .activePort = "analog-output-speaker"}));

    // Zeroed, so the port list and the active port are both null and the port count is 0. The
    // state must then hold no ports and an empty active port.
    pa_sink_info portless{};
    portless.name = "null";
    EXPECT_EQ(sinkPortStateOf(portless), (SinkPortState{.sink = "null", .ports = {}, .activePort = {}}));
}

} // namespace
