/*
 * Runs an interface monitor against a scripted list, so the test decides when the network changes.
 * The test thread swaps the list with set(), the monitor fetches it through read(), and what the
 * handler gets is collected in ReceivedPaths, where the test waits for it. Both helpers lock
 * around their state and are declared before the monitor, so they outlive it.
 */
#include "core/files/PathMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vorn {
namespace {

using namespace std::chrono_literals;

/// An interface list the test changes while the monitor polls it.
class ScriptedInterfaces {
public:
    void set(std::optional<std::vector<InterfaceAddress>> entries) {
        std::lock_guard lock(m_mutex);
        m_entries = std::move(entries);
    }
    std::optional<std::vector<InterfaceAddress>> read() {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        return m_entries;
    }
    int reads() {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    std::mutex m_mutex;
    // Starts as a readable list without entries, not as nullopt, so the first path reported is an
    // unsatisfied one.
    std::optional<std::vector<InterfaceAddress>> m_entries = std::vector<InterfaceAddress>{};
    int m_reads = 0;
};

/// The paths the handler was given, waited for across threads.
class ReceivedPaths {
public:
    void add(NetworkPathStatus path) {
        std::lock_guard lock(m_mutex);
        // Keeps just the flag, so a changed address on a connected path shows up as a second true.
        m_paths.push_back(path.satisfied);
        m_changed.notify_all();
    }
    bool waitForCount(std::size_t count) {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before the first wait, so a path added earlier is not missed.
        // After 10 s the result is false.
        return m_changed.wait_for(lock, 10s, [&] { return m_paths.size() >= count; });
    }
    std::vector<bool> paths() {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_paths;
};

InterfaceAddress wired(std::string address) {
    return {.name = "eth0", .address = std::move(address), .up = true, .running = true, .loopback = false};
}

TEST(PathMonitor, ReportsTheFirstPathAndEveryChangeOnce) {
    ScriptedInterfaces interfaces;
    ReceivedPaths received;
    InterfacePathMonitor monitor(
        {.readInterfaces = [&] { return interfaces.read(); }, .useKernelNotifications = false, .pollInterval = 5ms});
    monitor.start([&](NetworkPathStatus path) { received.add(path); });
    ASSERT_TRUE(received.waitForCount(1));

    interfaces.set(std::vector{wired("10.0.0.2")});
    ASSERT_TRUE(received.waitForCount(2));
    // Reads that find the same interfaces say nothing.
    const int reads = interfaces.reads();
    // Counting further reads, instead of sleeping, proves that the monitor really polled the
    // unchanged list.
    while (interfaces.reads() < reads + 5) {
        std::this_thread::yield();
    }
    // A new address on a connected path is news too: the server must move along.
    interfaces.set(std::vector{wired("10.0.0.3")});
    ASSERT_TRUE(received.waitForCount(3));
    // An unreadable list counts as no network.
    interfaces.set(std::nullopt);
    ASSERT_TRUE(received.waitForCount(4));
    monitor.cancel();
    EXPECT_EQ(received.paths(), (std::vector<bool>{false, true, true, false}));
}

TEST(PathMonitor, NothingArrivesAfterCancel) {
    ScriptedInterfaces interfaces;
    std::atomic<int> calls = 0;
    InterfacePathMonitor monitor(
        {.readInterfaces = [&] { return interfaces.read(); }, .useKernelNotifications = true, .pollInterval = 5ms});
    monitor.start([&](NetworkPathStatus) { ++calls; });
    monitor.cancel();
    // Taken after cancel() because a first path may or may not have arrived by then.
    const int seen = calls;
    interfaces.set(std::vector{wired("10.0.0.2")});
    // Long enough for several polls at 5 ms, had the monitor gone on.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls, seen);
    // Cancelling twice has to be harmless.
    monitor.cancel();
}

} // namespace
} // namespace vorn
