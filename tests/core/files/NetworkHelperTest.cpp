/*
 * Drives NetworkHelper through its states with a fake server, a fake path monitor and a settable
 * address. Three inputs decide the state: the sharing setting, the address and whether the server
 * starts. Path updates go through the main queue, so tests run the loop until the delegate is
 * called, while updateServerState takes effect before it returns. The fakes write into the
 * fixture, where the log shows the order of starts and stops. The last test puts a real server
 * behind the helper and talks HTTP to it.
 */
#include "core/files/FileShareServer.h"
#include "core/files/NetworkHelper.h"
#include "core/foundation/Paths.h"
#include "core/foundation/Settings.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

/// A server that records what it was asked and starts when told to.
struct FakeServer final : FileServer {
    // Borrowed from the fixture and set by makeServer; start and stop use it unchecked.
    std::vector<std::string>* log = nullptr;
    bool startSucceeds = true;
    bool running = false;
    std::string address;

    bool isRunning() const override { return running; }
    bool start(const std::string& onAddress) override {
        // Logged before the outcome is decided, so a refused start shows up in the log too.
        log->push_back("start " + onAddress);
        running = startSucceeds;
        address = running ? onAddress : "";
        return running;
    }
    // Leaves address as it was; servedHost hides it once running is false.
    void stop() override {
        log->push_back("stop");
        running = false;
    }
    std::string servedHost() const override { return running ? address + ":8080" : ""; }
};

/// A monitor the test drives by hand.
struct FakeMonitor final : PathMonitor {
    Handler handler;
    // Points at a flag in the fixture, so a test can read it without touching the monitor.
    bool* cancelled = nullptr;
    void start(Handler newHandler) override { handler = std::move(newHandler); }
    void cancel() override { *cancelled = true; }
};

struct CountingDelegate final : NetworkHelperDelegate {
    // Tests also use this count to tell that a queued update has been handled.
    int calls = 0;
    void serverStateDidChange() override { ++calls; }
};

// Members are public because the lambdas in TransitionTable reach them through a NetworkHelperTest
// reference, which protected access would not allow from a derived test class.
class NetworkHelperTest : public ::testing::Test {
public:
    // Also called by hand for each row of TransitionTable. It replaces the helper but keeps the
    // delegate, so calls goes on counting across rows.
    void SetUp() override {
        Settings::reloadShared();
        NetworkHelper::Dependencies dependencies;
        dependencies.makeServer = [this](const std::filesystem::path& folder) {
            madeOver = folder;
            auto made = std::make_unique<FakeServer>();
            made->log = &log;
            // Ownership passes to the caller with the return; the fixture keeps a plain pointer to
            // steer and inspect the server, valid only while that owner keeps it.
            server = made.get();
            return made;
        };
        dependencies.makeMonitor = [this] {
            auto made = std::make_unique<FakeMonitor>();
            made->cancelled = &monitorCancelled;
            monitor = made.get();
            return made;
        };
        // Reads the fixture's address at the time of the call, so a test changes the network by
        // assigning to it.
        dependencies.getWifiAddress = [this] { return address; };
        dependencies.documentsFolder = [] { return std::filesystem::path("/documents"); };
        helper = NetworkHelper::make(std::move(dependencies));
        helper->setDelegate(delegate);
    }

    void setSharing(bool on) { Settings::shared().set(SettingsKey::enableFileServer, on); }

    /// A path update as the monitor sends it, delivered through the main queue.
    void pathUpdate(bool satisfied) {
        // Taken before the handler runs, so that the wait sees the call this update causes. The
        // monitor exists only after helper->start(), which has to come first.
        const int before = delegate->calls;
        monitor->handler(NetworkPathStatus{.satisfied = satisfied});
        ASSERT_TRUE(test::runUntil([&] { return delegate->calls > before; }));
    }

    std::vector<std::string> log;
    FakeServer* server = nullptr;
    FakeMonitor* monitor = nullptr;
    bool monitorCancelled = false;
    // No value means the machine has no usable address.
    std::optional<std::string> address;
    std::filesystem::path madeOver;
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    // Declared last, so released first, while the log and the flag that the fakes point to still
    // exist.
    std::shared_ptr<NetworkHelper> helper;
};

TEST_F(NetworkHelperTest, StartMakesTheServerOverDocumentsAndEvaluatesOnce) {
    helper->start();
    EXPECT_EQ(madeOver, "/documents");
    EXPECT_EQ(helper->serverState(), ServerState::disabled);
    // The one call comes from start itself, before the monitor has reported a path.
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_TRUE(log.empty());
    // The monitor's first path: no sharing, so nothing starts, and the delegate hears of it.
    address = "192.168.1.20";
    pathUpdate(true);
    // The address is recorded even with sharing off, ready for when it is switched on.
    EXPECT_EQ(helper->wifiAddress(), "192.168.1.20");
    EXPECT_EQ(helper->serverState(), ServerState::disabled);
    EXPECT_TRUE(log.empty());
}

// Every row of the transition table, entered from the state it starts in.
TEST_F(NetworkHelperTest, TransitionTable) {
    struct Row {
        const char* name;
        std::function<void(NetworkHelperTest&)> reachStart;
        bool enabled;
        bool hasAddress;
        // Applies to the update under test; the start state is reached with the separate value
        // given to reach.
        bool startSucceeds;
        ServerState expected;
        std::vector<std::string> expectedLog;
    };
    const auto reach = [](bool enabled, bool hasAddress, bool startSucceeds) {
        // Copies the three flags, since the returned function runs long after reach has ended.
        return [=](NetworkHelperTest& t) {
            t.server->startSucceeds = startSucceeds;
            t.setSharing(enabled);
            t.address = hasAddress ? std::optional<std::string>("10.0.0.5") : std::nullopt;
            t.pathUpdate(true);
            // Drops the starts made on the way, leaving expectedLog to cover just the update under
            // test.
            t.log.clear();
        };
    };
    // Take "error, address lost stays error": reach(true, true, false) tries a start that fails,
    // giving the error state. The row then removes the address, and with nowhere to start the
    // server nothing is logged and the error remains. Switching off from the error state logs no
    // stop either, because nothing was running.
    const std::vector<Row> rows = {
        {"disabled, off", reach(false, true, true), false, true, true, ServerState::disabled, {}},
        {"disabled, on without address",
         reach(false, false, true),
         true,
         false,
         true,
         ServerState::enabledNotConnected,
         {}},
        {"disabled, on with address",
         reach(false, true, true),
         true,
         true,
         true,
         ServerState::enabledConnected,
         {"start 10.0.0.5"}},
        {"disabled, on, start fails",
         reach(false, true, true),
         true,
         true,
         false,
         ServerState::enabledNotConnectedError,
         {"start 10.0.0.5"}},
        {"not connected, off", reach(true, false, true), false, false, true, ServerState::disabled, {}},
        {"not connected, still no address",
         reach(true, false, true),
         true,
         false,
         true,
         ServerState::enabledNotConnected,
         {}},
        {"not connected, address comes",
         reach(true, false, true),
         true,
         true,
         true,
         ServerState::enabledConnected,
         {"start 10.0.0.5"}},
        {"error, off stops nothing", reach(true, true, false), false, true, true, ServerState::disabled, {}},
        {"error, address lost stays error",
         reach(true, true, false),
         true,
         false,
         true,
         ServerState::enabledNotConnectedError,
         {}},
        {"error, retried and started",
         reach(true, true, false),
         true,
         true,
         true,
         ServerState::enabledConnected,
         {"start 10.0.0.5"}},
        {"error, retried and failed",
         reach(true, true, false),
         true,
         true,
         false,
         ServerState::enabledNotConnectedError,
         {"start 10.0.0.5"}},
        {"connected, off", reach(true, true, true), false, true, true, ServerState::disabled, {"stop"}},
        {"connected, address lost",
         reach(true, true, true),
         true,
         false,
         true,
         ServerState::enabledNotConnected,
         {"stop"}},
        {"connected, unchanged", reach(true, true, true), true, true, true, ServerState::enabledConnected, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        // The framework calls SetUp once per test, so without this call a row would begin in the
        // state the previous one ended in.
        SetUp();
        helper->start();
        row.reachStart(*this);
        const int before = delegate->calls;
        server->startSucceeds = row.startSucceeds;
        setSharing(row.enabled);
        address = row.hasAddress ? std::optional<std::string>("10.0.0.5") : std::nullopt;
        pathUpdate(true);
        EXPECT_EQ(helper->serverState(), row.expected);
        EXPECT_EQ(log, row.expectedLog);
        // One update means one delegate call, even in rows where the state stays the same.
        EXPECT_EQ(delegate->calls, before + 1);
    }
}

TEST_F(NetworkHelperTest, SwitchOnWithWifiConnectsInOneUpdateWithOneDelegateCall) {
    helper->start();
    address = "192.168.1.20";
    // Sharing is still off here, so this only lets the helper learn the address.
    pathUpdate(true);
    setSharing(true);
    const int before = delegate->calls;
    // No loop is run afterwards: the state and the delegate call are checked as soon as this
    // returns.
    helper->updateServerState();
    EXPECT_EQ(helper->serverState(), ServerState::enabledConnected);
    EXPECT_EQ(delegate->calls, before + 1);
    EXPECT_EQ(helper->sharedAddress(), "192.168.1.20:8080");
}

TEST_F(NetworkHelperTest, LosingAndRegainingTheNetworkStopsAndRestartsTheServer) {
    setSharing(true);
    address = "192.168.1.20";
    helper->start();
    pathUpdate(true);
    ASSERT_EQ(helper->serverState(), ServerState::enabledConnected);

    pathUpdate(false);
    EXPECT_EQ(helper->wifiAddress(), std::nullopt);
    EXPECT_EQ(helper->serverState(), ServerState::enabledNotConnected);
    EXPECT_EQ(helper->sharedAddress(), "");

    pathUpdate(true);
    EXPECT_EQ(helper->serverState(), ServerState::enabledConnected);
    EXPECT_EQ(log, (std::vector<std::string>{"start 192.168.1.20", "stop", "start 192.168.1.20"}));
}

TEST_F(NetworkHelperTest, SatisfiedPathWithoutAddressCountsAsNotConnected) {
    setSharing(true);
    helper->start();
    address.reset();
    pathUpdate(true);
    EXPECT_EQ(helper->serverState(), ServerState::enabledNotConnected);
    // Without an address no start is attempted, which sets this apart from the error state.
    EXPECT_TRUE(log.empty());
}

TEST_F(NetworkHelperTest, AnAddressChangeMovesTheServerToTheNewAddress) {
    setSharing(true);
    address = "192.168.1.20";
    helper->start();
    pathUpdate(true);
    address = "192.168.7.3";
    // The path never became unsatisfied in between, so the helper has to notice the new address
    // itself. It stops the server before starting it again, as the log order shows.
    pathUpdate(true);
    EXPECT_EQ(helper->serverState(), ServerState::enabledConnected);
    EXPECT_EQ(log, (std::vector<std::string>{"start 192.168.1.20", "stop", "start 192.168.7.3"}));
    EXPECT_EQ(helper->sharedAddress(), "192.168.7.3:8080");

    // The new address refuses the server: the error state, retried on the next update.
    server->startSucceeds = false;
    address = "192.168.9.9";
    pathUpdate(true);
    // Coming from a connected state, a failed move ends in the error state and does not fall back
    // to the old address.
    EXPECT_EQ(helper->serverState(), ServerState::enabledNotConnectedError);
}

TEST_F(NetworkHelperTest, UpdatesAfterTheHelperIsGoneAreDropped) {
    helper->start();
    // Copied out first, because the monitor may go away with the helper.
    auto handler = monitor->handler;
    helper.reset();
    handler(NetworkPathStatus{.satisfied = true});
    // Runs whatever the handler queued; it must not reach the destroyed helper.
    test::mainLoop().drain();
    // Still just the call made by start.
    EXPECT_EQ(delegate->calls, 1);
}

TEST_F(NetworkHelperTest, TerminateStopsTheServerAndCancelsTheMonitor) {
    setSharing(true);
    address = "192.168.1.20";
    helper->start();
    pathUpdate(true);
    // An update the monitor queued just before it was cancelled arrives afterwards.
    address = "192.168.7.3";
    // Only queued at this point: the loop has not run, so terminate gets in ahead of it.
    monitor->handler(NetworkPathStatus{.satisfied = true});
    helper->terminate();
    EXPECT_FALSE(server->running);
    EXPECT_TRUE(monitorCancelled);
    // Disabled although the sharing setting is still on.
    EXPECT_EQ(helper->serverState(), ServerState::disabled);

    const int before = delegate->calls;
    // The late update still reaches the delegate, which shows that it was handled before the
    // checks below.
    ASSERT_TRUE(test::runUntil([&] { return delegate->calls > before; }));
    // Termination is final: with sharing on, a direct request does not bring the server back
    // either.
    helper->updateServerState();
    EXPECT_FALSE(server->running);
    EXPECT_EQ(helper->serverState(), ServerState::disabled);
    EXPECT_EQ(log, (std::vector<std::string>{"start 192.168.1.20", "stop"}));
}

// The real server behind the service, on the loopback address and a port the system
// picks: switching sharing on serves the Documents folder, switching it off ends that.
TEST(NetworkHelperWithServer, ServesDocumentsWhileSharingIsOn) {
    Settings::reloadShared();
    Settings::shared().set(SettingsKey::enableFileServer, false);
    test::writeFile(Paths::documents() / "hello.txt", "hello");
    FileShareServer* server = nullptr;
    // Starts from the real dependencies and replaces three. The documents folder stays the system
    // one, so the file written above has to lie under Paths::documents().
    NetworkHelper::Dependencies dependencies = NetworkHelper::Dependencies::system();
    dependencies.makeServer = [&](const std::filesystem::path& folder) {
        auto made = std::make_unique<FileShareServer>(folder);
        // Port 0 asks the system for any free port, so a busy one cannot fail the test.
        made->setPorts({0});
        server = made.get();
        return made;
    };
    // With no monitor the helper gets no path by itself, and the test hands it one through
    // onPathUpdate.
    dependencies.makeMonitor = [] { return std::unique_ptr<PathMonitor>(); };
    dependencies.getWifiAddress = [] { return std::optional<std::string>("127.0.0.1"); };
    auto helper = NetworkHelper::make(std::move(dependencies));
    helper->start();
    // Called directly, not through a monitor's handler, so no loop has to run before the state is
    // checked.
    helper->onPathUpdate(NetworkPathStatus{.satisfied = true});
    ASSERT_EQ(helper->serverState(), ServerState::disabled);

    Settings::shared().set(SettingsKey::enableFileServer, true);
    helper->updateServerState();
    ASSERT_EQ(helper->serverState(), ServerState::enabledConnected);
    // Copied while the server runs, since the same number is needed again after it has stopped.
    const auto port = server->port();
    ASSERT_TRUE(port.has_value());
    // The shared address has to carry the port actually bound, not the 0 that was asked for.
    EXPECT_EQ(helper->sharedAddress(), "127.0.0.1:" + std::to_string(*port));

    httplib::Client client("127.0.0.1", *port);
    const auto download = client.Get("/api/download?path=hello.txt");
    // The result is empty when no response arrived, so it is checked before status and body are
    // read.
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, "hello");

    Settings::shared().set(SettingsKey::enableFileServer, false);
    helper->updateServerState();
    EXPECT_EQ(helper->serverState(), ServerState::disabled);
    EXPECT_FALSE(server->isRunning());
    // A fresh client has to open a new connection, so one left over from the download cannot
    // affect the result.
    httplib::Client after("127.0.0.1", *port);
    // False means no response at all; an HTTP error status would still count as a response.
    EXPECT_FALSE(after.Get("/api/list"));
}

} // namespace
} // namespace vorn
