#pragma once

#include "core/foundation/Queue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vorn {

/// A main queue without a user interface: work posted from any thread is run by
/// whichever thread calls `runUntil` or `runFor`. The thread that created the loop
/// counts as "on the queue" (`isCurrent`), so code asserting the main queue works
/// between runs too. Used by core tests and by the headless tools.
class RunLoop final : public Queue {
public:
    RunLoop();

    void async(std::function<void()> work) override;
    [[nodiscard]] bool isCurrent() const override;
    [[nodiscard]] const std::string& label() const override;

    /// Runs posted work until `done()` is true or `timeout` passes; true when `done()`
    /// became true. `done` is checked before each item and after it.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    /// Runs posted work for `duration`.
    void runFor(std::chrono::milliseconds duration);
    /// Runs the work that is queued now (and what it posts), without waiting.
    void drain();
    /// Makes a blocked `runUntil` re-check its predicate (for conditions set by other threads).
    void wake();

    /// Installs a new loop, owned by the calling thread, as `Queue::main()` and returns it.
    static std::shared_ptr<RunLoop> installAsMain();

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_work;
    std::thread::id m_owner;
    std::string m_label{"main"};
    bool m_woken = false;
};

} // namespace vorn
