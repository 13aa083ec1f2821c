#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vorn {

/// The one thread on which every timer's clock runs (internal to Timer and Queue).
/// Scheduled work runs on this thread and must only hand itself to a queue.
class TimerThread {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    static TimerThread& shared();

    /// Runs `work` on the timer thread at `when`. Calling the returned function cancels it.
    std::function<void()> scheduleAt(TimePoint when, std::function<void()> work);
    void schedule(Duration delay, std::function<void()> work) { (void)scheduleAt(now() + delay, std::move(work)); }
    void stop();

    static TimePoint now() { return std::chrono::steady_clock::now(); }

private:
    TimerThread();
    struct Impl;
    Impl* m_impl;
};

} // namespace vorn
