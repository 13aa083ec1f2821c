#pragma once

#include "core/foundation/Disposable.h"
#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/store/Database.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace vorn {
namespace detail {

// One subscriber of an observed query. Refreshes run on `queue`; a burst of writes that
// lands before the queue gets to the refresh is answered by one refresh.
template <typename T> struct ObservedQueryState : std::enable_shared_from_this<ObservedQueryState<T>> {
    std::weak_ptr<Database> database;
    QueuePtr queue;
    std::function<T(Connection&)> query;
    std::function<void(const T&)> observer;
    std::atomic<bool> alive{true};
    std::atomic<bool> refreshPending{false};

    void deliverNow() {
        if (!alive) {
            return;
        }
        auto open = database.lock();
        if (!open) {
            return;
        }
        const T value = open->read(query);
        if (alive) {
            observer(value);
        }
    }

    void scheduleRefresh() {
        if (refreshPending.exchange(true)) {
            return;
        }
        queue->async([self = this->shared_from_this()] {
            self->refreshPending = false;
            self->deliverNow();
        });
    }
};

} // namespace detail

/// An observed query: each subscriber receives `query`'s result once at subscription
/// and again after every committed write that changed records of `kinds`, on `queue`
/// (a serial queue, such as the main queue). When the subscription is made on `queue`
/// itself, the first result is delivered before `subscribe` returns. Writes that follow
/// each other quickly may be answered by one result, always read after the last of them.
/// Once the subscription is disposed on `queue`, nothing more is delivered. The query
/// runs on `queue`'s thread (on the subscribing thread for the first result given at
/// once), over that thread's connection.
template <typename T>
[[nodiscard]] Observable<T> observeQuery(DatabasePtr database, RecordKinds kinds, QueuePtr queue,
                                         std::function<T(Connection&)> query) {
    return Observable<T>([database = std::move(database), kinds, queue = std::move(queue),
                          query = std::move(query)](std::function<void(const T&)> observer) {
        auto state = std::make_shared<detail::ObservedQueryState<T>>();
        state->database = database;
        state->queue = queue;
        state->query = query;
        state->observer = std::move(observer);
        // Listening starts before the first read, so no write can fall between them. The
        // listener keeps the subscription alive until it is disposed, as a relay does.
        auto listening = std::make_shared<Disposable>(
            database->addChangeListener(kinds, [state](RecordKinds) { state->scheduleRefresh(); }));
        if (queue->isCurrent()) {
            state->deliverNow();
        } else {
            state->scheduleRefresh();
        }
        return Disposable([state, listening] {
            state->alive = false;
            listening->dispose();
        });
    });
}

} // namespace vorn
