#pragma once

#include "core/files/InterfaceAddresses.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

/// What a path update says: whether an interface that can carry file sharing is up.
struct NetworkPathStatus {
    bool satisfied = false;
};

/// Watches the machine's network interfaces and tells its handler about the path: once
/// when started, then whenever an interface comes or goes or an IPv4 address changes.
///
/// `start` and `cancel` are called from one thread (the main queue); the handler is called
/// on the monitor's own thread and should only hop to another queue.
class PathMonitor {
public:
    using Handler = std::function<void(NetworkPathStatus)>;

    virtual ~PathMonitor() = default;
    /// Starts watching; called at most once.
    virtual void start(Handler handler) = 0;
    /// Stops watching; once it returns the handler is not called any more. Safe to call
    /// more than once, and before `start`.
    virtual void cancel() = 0;

    /// The machine's monitor: kernel interface notifications, with a short poll of the
    /// interface list when those cannot be had.
    [[nodiscard]] static std::unique_ptr<PathMonitor> makeSystem();
};

/// The machine's monitor, with the parts tests replace.
class InterfacePathMonitor final : public PathMonitor {
public:
    struct Options {
        /// Reads the interface list; `readInterfaceAddresses` unless replaced.
        std::function<std::optional<std::vector<InterfaceAddress>>()> readInterfaces = readInterfaceAddresses;
        /// Listen to the kernel's interface notifications; when false (or when the kernel
        /// refuses), the list is read every `pollInterval`.
        bool useKernelNotifications = true;
        std::chrono::milliseconds pollInterval = std::chrono::seconds(2);
        /// A burst of notifications (an address set up in several steps) is read once,
        /// this long after its first one.
        std::chrono::milliseconds settleDelay = std::chrono::milliseconds(250);
    };

    InterfacePathMonitor();
    explicit InterfacePathMonitor(Options options);
    ~InterfacePathMonitor() override;
    InterfacePathMonitor(const InterfacePathMonitor&) = delete;
    InterfacePathMonitor& operator=(const InterfacePathMonitor&) = delete;

    void start(Handler handler) override;
    void cancel() override;

private:
    struct Worker;
    Options m_options;
    std::unique_ptr<Worker> m_worker;
};

} // namespace vorn
