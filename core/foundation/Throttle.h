#pragma once

#include "core/foundation/Disposable.h"
#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Timer.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vorn {

/// At most one value of `source` per `interval`, delivered on `queue` (a serial queue).
/// A value that arrives when nothing was delivered for a whole interval passes at once:
/// inline when it arrives on `queue`, else posted to it. Values that arrive sooner are
/// held, and the latest of them is delivered when the interval since the last delivery
/// ends; the ones before it are dropped. Once the subscription is disposed on `queue`,
/// nothing more is delivered. Values may come from any thread.
template <typename T>
[[nodiscard]] Observable<T> throttle(Observable<T> source, std::chrono::milliseconds interval, QueuePtr queue) {
    return Observable<T>(
        [source = std::move(source), interval, queue = std::move(queue)](std::function<void(const T&)> observer) {
            using Clock = std::chrono::steady_clock;
            struct State {
                std::mutex mutex;
                std::function<void(const T&)> observer;
                std::atomic<bool> alive{true};
                std::optional<Clock::time_point> lastDelivery;
                std::optional<T> pending;
                bool armed = false; // a timer waits to deliver `pending`
                Timer timer;
            };
            auto state = std::make_shared<State>();
            state->observer = std::move(observer);
            std::weak_ptr<State> weak = state;

            auto deliverPending = [weak] {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                std::optional<T> value;
                {
                    std::lock_guard lock(self->mutex);
                    self->armed = false;
                    value = std::exchange(self->pending, std::nullopt);
                    if (value) {
                        self->lastDelivery = Clock::now();
                    }
                }
                if (value && self->alive) {
                    self->observer(*value);
                }
            };

            auto upstream =
                std::make_shared<Disposable>(source.subscribe([state, interval, queue, deliverPending](const T& value) {
                    std::unique_lock lock(state->mutex);
                    const auto now = Clock::now();
                    if (!state->armed && (!state->lastDelivery || now - *state->lastDelivery >= interval)) {
                        state->lastDelivery = now;
                        lock.unlock();
                        if (queue->isCurrent()) {
                            if (state->alive) {
                                state->observer(value);
                            }
                        } else {
                            queue->async([state, value] {
                                if (state->alive) {
                                    state->observer(value);
                                }
                            });
                        }
                        return;
                    }
                    state->pending = value;
                    if (!state->armed) {
                        state->armed = true;
                        const auto due = *state->lastDelivery + interval;
                        state->timer = Timer::once(queue, due - now, deliverPending);
                    }
                }));
            return Disposable([state, upstream] {
                state->alive = false;
                upstream->dispose();
                std::lock_guard lock(state->mutex);
                state->timer.cancel();
                state->pending.reset();
            });
        });
}

} // namespace vorn
