#pragma once

#include "core/foundation/Disposable.h"
#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/store/Database.h"
#include "core/store/RecordChanges.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vorn {

/// One delivery of `observeQueryChanges`: either the whole result (`all`), or what
/// changed since the last delivery.
template <typename T> struct QueryChanges {
    std::optional<T> all;
    RecordChanges changes;
};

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

// One subscriber of an observed query told by changes: the changes that arrive between
// two deliveries are merged, and one delivery on `queue` answers them all.
template <typename T> struct ChangesQueryState : std::enable_shared_from_this<ChangesQueryState<T>> {
    std::weak_ptr<Database> database;
    QueuePtr queue;
    RecordKind kind = RecordKind::downloadEntry;
    std::function<T(Connection&)> query;
    std::function<void(const QueryChanges<T>&)> observer;
    std::atomic<bool> alive{true};
    std::mutex mutex; // guards the three below
    bool deliveryPending = false;
    bool firstDelivered = false;
    RecordChanges pending;

    void changed(const RecordChanges& changes) {
        {
            std::lock_guard lock(mutex);
            pending.merge(changes);
            if (deliveryPending) {
                return;
            }
            deliveryPending = true;
        }
        schedule();
    }

    void schedule() {
        queue->async([self = this->shared_from_this()] { self->deliver(); });
    }

    void deliver() {
        QueryChanges<T> value;
        bool readAll = false;
        {
            std::lock_guard lock(mutex);
            deliveryPending = false;
            value.changes = std::exchange(pending, RecordChanges());
            // The whole result answers every change made before it is read.
            readAll = !firstDelivered || value.changes.everything();
            firstDelivered = true;
        }
        if (!alive) {
            return;
        }
        if (readAll) {
            auto open = database.lock();
            if (!open) {
                return;
            }
            value.all = open->read(query);
            value.changes = RecordChanges();
        } else if (value.changes.empty()) {
            return;
        }
        if (alive) {
            observer(value);
        }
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

/// An observed query told by changes: each subscriber receives `query`'s whole result
/// once, on `queue` after `subscribe` has returned (so a screen can show itself before its
/// list is read), then, after committed writes to records of `kind`, what they changed
/// by key, never the whole result again unless a write did not say what it changed. The
/// writes that commit before the queue gets to a delivery are merged into it; a burst of
/// saves in one transaction is one delivery. Once the subscription is disposed on
/// `queue`, nothing more is delivered. The query runs on `queue`'s thread.
template <typename T>
[[nodiscard]] Observable<QueryChanges<T>> observeQueryChanges(DatabasePtr database, RecordKind kind, QueuePtr queue,
                                                              std::function<T(Connection&)> query) {
    return Observable<QueryChanges<T>>(
        [database = std::move(database), kind, queue = std::move(queue),
         query = std::move(query)](std::function<void(const QueryChanges<T>&)> observer) {
            auto state = std::make_shared<detail::ChangesQueryState<T>>();
            state->database = database;
            state->queue = queue;
            state->kind = kind;
            state->query = query;
            state->observer = std::move(observer);
            auto listening = std::make_shared<Disposable>(database->addChangeListener(
                kind, [state](RecordKinds, const ChangeSet& changes) { state->changed(changes.of(state->kind)); }));
            {
                std::lock_guard lock(state->mutex);
                state->deliveryPending = true;
            }
            state->schedule();
            return Disposable([state, listening] {
                state->alive = false;
                listening->dispose();
            });
        });
}

} // namespace vorn
