#pragma once

#include "core/foundation/Queue.h"

#include <chrono>
#include <functional>
#include <memory>

namespace vorn {

/// A one-shot or repeating timer whose ticks run on a given queue. The clock runs on
/// one timer thread; each tick is posted to the queue. Cancelling on the tick's queue
/// guarantees that no tick runs afterwards. Destroying the handle cancels the timer.
class Timer {
public:
    using Duration = std::chrono::steady_clock::duration;

    Timer() = default;
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    /// `fire` runs once on `queue` after `delay`.
    [[nodiscard]] static Timer once(QueuePtr queue, Duration delay, std::function<void()> fire);
    /// `tick` runs on `queue` every `interval`, the first time one interval from now.
    [[nodiscard]] static Timer repeating(QueuePtr queue, Duration interval, std::function<void()> tick);

    /// Stops the timer; a tick already posted but not yet run is skipped.
    void cancel();
    /// True while the timer may still fire.
    [[nodiscard]] bool isValid() const;

    struct State;

private:
    explicit Timer(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

} // namespace vorn
