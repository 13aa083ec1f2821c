/*
 * Runs one thread that sleeps in `poll` on two descriptors: an event descriptor that ends it and a
 * netlink socket that reports interface changes. A change only schedules a fresh read of the
 * interface list, and the handler is called when the usable part of the list differs from the last
 * one. Without the socket, the poll timeout sets the pace of the reads. `start` fills in the
 * worker before its thread begins, and `cancel` wakes and joins the thread before the worker is
 * destroyed.
 */
#include "core/files/PathMonitor.h"

#include "core/foundation/Debug.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;

/// What the monitor compares between two reads: the interfaces that can carry sharing,
/// with their addresses. An unreadable list counts as empty.
std::vector<InterfaceAddress> usableInterfaces(const std::optional<std::vector<InterfaceAddress>>& entries) {
    std::vector<InterfaceAddress> usable;
    if (entries) {
        for (const auto& entry : *entries) {
            if (isSharingInterface(entry)) {
                usable.push_back(entry);
            }
        }
    }
    return usable;
}

/// A socket told by the kernel about links and IPv4 addresses; -1 when refused.
int openKernelNotifications() {
    // Non-blocking, because `drain` reads until nothing is left and would otherwise hang on the
    // last call.
    const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (socket < 0) {
        return -1;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

/// Reads every waiting notification; their contents do not matter, only that something
/// changed (the list is read again). False when the socket broke.
bool drain(int socket) {
    std::array<char, 8192> buffer{};
    while (true) {
        const ssize_t received = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (received > 0) {
            continue;
        }
        // Nothing more is waiting: the normal end of the loop.
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        if (received < 0 && (errno == EINTR || errno == ENOBUFS)) {
            // ENOBUFS: notifications were dropped; reading the list again covers them.
            continue;
        }
        return false;
    }
}

} // namespace

// Lives on the heap at a fixed address, as its thread holds a plain pointer to it. Once the thread
// runs, `kernel` belongs to that thread until it is joined.
struct InterfacePathMonitor::Worker {
    Options options;
    Handler handler;
    int wake = -1;
    int kernel = -1;
    std::thread thread;

    void run() {
        // The first read is reported whatever it finds, so the handler also learns of a missing
        // network at once.
        std::vector<InterfaceAddress> last = usableInterfaces(options.readInterfaces());
        handler(NetworkPathStatus{.satisfied = !last.empty()});

        // While notifications wait to be read together: when to read the list.
        bool pending = false;
        Clock::time_point readAt{};
        while (true) {
            // -1 waits without limit: with the socket open and no read scheduled, only a
            // descriptor can end the wait.
            int timeout = -1;
            if (kernel < 0) {
                timeout = static_cast<int>(options.pollInterval.count());
            } else if (pending) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(readAt - Clock::now());
                // Clamped, because a deadline already passed would give a negative timeout, which
                // `poll` takes as no limit.
                timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
            }
            std::array<pollfd, 2> fds{pollfd{.fd = wake, .events = POLLIN, .revents = 0},
                                      pollfd{.fd = kernel, .events = POLLIN, .revents = 0}};
            const int ready = ::poll(fds.data(), kernel >= 0 ? 2 : 1, timeout);
            if (ready < 0 && errno != EINTR) {
                Debug::log("Network monitor stopped: poll failed");
                return;
            }
            // Checked before the socket, so a stream of notifications can't delay the end. The
            // event is never read, so it stays signalled.
            if ((fds[0].revents & POLLIN) != 0) {
                return;
            }
            // Any event counts, not just POLLIN: an error has to reach `drain` as well, or `poll`
            // would keep returning at once.
            if (kernel >= 0 && fds[1].revents != 0) {
                if (!drain(kernel)) {
                    // The socket broke: fall back to reading the list now and then.
                    ::close(kernel);
                    kernel = -1;
                }
                // The deadline stays with the first notification. With a delay of 250 ms,
                // notifications at 0, 100 and 200 ms lead to one read at 250 ms; pushing it back
                // each time could put the read off for good.
                if (!pending) {
                    pending = true;
                    readAt = Clock::now() + options.settleDelay;
                }
                continue;
            }
            // Woken with no read due, for example by a signal or by a timeout cut down to whole
            // milliseconds: wait again.
            if (kernel >= 0 && (!pending || Clock::now() < readAt)) {
                continue;
            }
            pending = false;
            auto current = usableInterfaces(options.readInterfaces());
            if (current != last) {
                last = std::move(current);
                handler(NetworkPathStatus{.satisfied = !last.empty()});
            }
        }
    }

    ~Worker() {
        if (kernel >= 0) {
            ::close(kernel);
        }
        if (wake >= 0) {
            ::close(wake);
        }
    }
};

std::unique_ptr<PathMonitor> PathMonitor::makeSystem() {
    return std::make_unique<InterfacePathMonitor>();
}

InterfacePathMonitor::InterfacePathMonitor() : InterfacePathMonitor(Options{}) {}

InterfacePathMonitor::InterfacePathMonitor(Options options) : m_options(std::move(options)) {}

InterfacePathMonitor::~InterfacePathMonitor() {
    cancel();
}

void InterfacePathMonitor::start(Handler handler) {
    if (m_worker) {
        return;
    }
    auto worker = std::make_unique<Worker>();
    worker->options = m_options;
    worker->handler = std::move(handler);
    worker->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (worker->wake < 0) {
        Debug::log("Network monitor not started: no event descriptor");
        return;
    }
    if (m_options.useKernelNotifications) {
        worker->kernel = openKernelNotifications();
        if (worker->kernel < 0) {
            Debug::log("Network monitor polls the interface list: kernel notifications refused");
        }
    }
    // Taken before the move below; moving the owning pointer leaves the worker where it is.
    Worker* running = worker.get();
    worker->thread = std::thread([running] { running->run(); });
    m_worker = std::move(worker);
}

void InterfacePathMonitor::cancel() {
    if (!m_worker) {
        return;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(m_worker->wake, &one, sizeof(one));
    if (m_worker->thread.joinable()) {
        // Waits for a handler call in progress, so `cancel` must not be called from the handler
        // itself. The worker's descriptors are closed only after this.
        m_worker->thread.join();
    }
    m_worker.reset();
}

} // namespace vorn
