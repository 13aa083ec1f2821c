#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vorn::net {

/// One network thread of a session (see TransferLoopSet): one libcurl multi handle, driven
/// by socket events: libcurl names the sockets to watch and its next time-out, the thread
/// sleeps in epoll until a socket is ready, a time-out or one of its timers is due, or
/// another thread hands work over with `post` (an eventfd wakes it), and each wake-up
/// lets libcurl act on the ready sockets only, so its cost follows what happened, not
/// the number of transfers. `post` and `stop` may be called from any thread; every other
/// member only on the loop's own thread (from work it runs).
class TransferLoop {
public:
    TransferLoop(std::string name, long maxConnectionsPerHost);
    /// Stops the thread (see `stop`).
    ~TransferLoop();
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    /// Runs `work` on the loop thread, in the order posted. False (and `work` dropped)
    /// once stopped.
    bool post(std::function<void()> work);
    /// Runs the work posted so far, then ends the thread, removing the transfers still
    /// in the multi handle without calling their `done`. Waits for the thread unless
    /// called on it.
    void stop();
    [[nodiscard]] bool isCurrent() const;

    using Done = std::function<void(CURLcode result)>;
    /// Adds a configured easy handle; `done` runs once when libcurl has finished it (the
    /// handle is out of the multi handle by then). False when libcurl refused it.
    bool add(CURL* easy, Done done);
    /// Takes a transfer out before it has finished; its `done` is dropped.
    void remove(CURL* easy);

    using TimerId = std::uint64_t;
    /// Runs `fire` on the loop thread after `delay`. The id is never 0.
    TimerId schedule(std::chrono::milliseconds delay, std::function<void()> fire);
    void cancelTimer(TimerId id);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace vorn::net
