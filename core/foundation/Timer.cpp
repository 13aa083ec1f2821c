/*
 * Runs work on a queue at a given time or at intervals. once() and repeating() fill a shared state
 * and arm it on the timer thread; when the clock fires, the state posts the work to its queue,
 * where the cancelled flag is checked again before the work runs. The callbacks hold weak
 * pointers, so a pending clock does not keep the state of a destroyed timer alive.
 */
#include "core/foundation/Timer.h"

#include "core/foundation/TimerThread.h"

#include <atomic>
#include <mutex>

namespace vorn {

struct Timer::State : std::enable_shared_from_this<Timer::State> {
    QueuePtr queue;
    Duration interval{};
    bool repeats = false;
    std::function<void()> work;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::function<void()> cancelClock; // cancels the armed clock

    void arm(TimerThread::TimePoint when) {
        std::weak_ptr<State> weak = weak_from_this();
        auto token = TimerThread::shared().scheduleAt(when, [weak, when] {
            auto self = weak.lock();
            if (!self || self->cancelled) {
                return;
            }
            if (self->repeats) {
                // Count from the planned moment so that a repeating timer does not drift.
                self->arm(when + self->interval);
            }
            self->queue->async([weak] {
                auto state = weak.lock();
                if (state && !state->cancelled) {
                    if (!state->repeats) {
                        // Set before the work runs, so isValid() is already false inside a
                        // one-shot's own callback.
                        state->cancelled = true;
                    }
                    state->work();
                }
            });
        });
        // Guards the token against cancel(), which may move it out on another thread.
        std::lock_guard lock(mutex);
        cancelClock = std::move(token);
    }
};

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        // Dropping the old state alone would leave its clock armed until its moment came.
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

Timer::~Timer() {
    cancel();
}

Timer Timer::once(QueuePtr queue, Duration delay, std::function<void()> fire) {
    auto state = std::make_shared<State>();
    state->queue = std::move(queue);
    state->work = std::move(fire);
    state->arm(TimerThread::now() + delay);
    return Timer(state);
}

Timer Timer::repeating(QueuePtr queue, Duration interval, std::function<void()> tick) {
    auto state = std::make_shared<State>();
    state->queue = std::move(queue);
    state->interval = interval;
    state->repeats = true;
    state->work = std::move(tick);
    state->arm(TimerThread::now() + interval);
    return Timer(state);
}

void Timer::cancel() {
    if (!m_state) {
        return;
    }
    // Set first, so that a tick already posted to the queue is skipped even though its clock has
    // fired.
    m_state->cancelled = true;
    std::function<void()> cancelClock;
    {
        std::lock_guard lock(m_state->mutex);
        cancelClock = std::move(m_state->cancelClock);
    }
    if (cancelClock) {
        cancelClock();
    }
    m_state.reset();
}

bool Timer::isValid() const {
    return m_state && !m_state->cancelled;
}

} // namespace vorn
