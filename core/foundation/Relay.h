#pragma once

#include "core/foundation/Disposable.h"
#include "core/foundation/Observable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn {

/// A current value plus the stream of its changes. Every value put in is passed on,
/// also one equal to the current value; a new observer gets the current value at once.
///
/// Thread-safe: `accept` and `subscribe` may be called from any thread. Deliveries are
/// serialised per relay, so observers see values in the order they were accepted, and
/// once `dispose` has returned the observer is not called again (disposing from inside
/// the observer is allowed). Observers run on the thread that called `accept`; use
/// `observeOn` to move them to a queue.
template <typename T> class Relay {
public:
    using Observer = std::function<void(const T&)>;

    explicit Relay(T initial = T{}) : m_state(std::make_shared<State>(std::move(initial))) {}
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    [[nodiscard]] T value() const {
        std::lock_guard lock(m_state->valueMutex);
        return m_state->value;
    }

    void accept(T value) {
        std::lock_guard delivering(m_state->deliveryMutex);
        {
            std::lock_guard lock(m_state->valueMutex);
            m_state->value = value;
        }
        for (const auto& [id, entry] : m_state->snapshot()) {
            if (entry->alive) {
                entry->observer(value);
            }
        }
    }

    Disposable subscribe(Observer observer) const { return subscribeState(m_state, std::move(observer)); }

    /// An observable over this relay that stays usable after the relay is gone
    /// (it then delivers nothing new).
    [[nodiscard]] Observable<T> asObservable() const {
        return Observable<T>(
            [state = m_state](Observer observer) { return subscribeState(state, std::move(observer)); });
    }

private:
    struct Entry {
        Observer observer;
        std::atomic<bool> alive{true};
    };
    struct State {
        explicit State(T initial) : value(std::move(initial)) {}
        std::recursive_mutex deliveryMutex; // held while observers run
        mutable std::mutex valueMutex;      // guards value, observers and nextId
        T value;
        // In the order they subscribed (ids only grow): a flat list, since a relay has
        // few observers and an engine holds very many relays.
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Entry>>> observers;
        std::uint64_t nextId = 0;

        std::vector<std::pair<std::uint64_t, std::shared_ptr<Entry>>> snapshot() {
            std::lock_guard lock(valueMutex);
            return observers;
        }
    };

    static Disposable subscribeState(const std::shared_ptr<State>& state, Observer observer) {
        std::lock_guard delivering(state->deliveryMutex);
        auto entry = std::make_shared<Entry>();
        entry->observer = std::move(observer);
        std::uint64_t id = 0;
        T current;
        {
            std::lock_guard lock(state->valueMutex);
            id = state->nextId++;
            state->observers.emplace_back(id, entry);
            current = state->value;
        }
        entry->observer(current);
        std::weak_ptr<State> weak = state;
        return Disposable([weak, id, entry] {
            entry->alive = false;
            if (auto alive = weak.lock()) {
                // Waiting for a delivery in progress on another thread keeps the promise
                // that the observer is not called after dispose returns.
                std::lock_guard waitForDelivery(alive->deliveryMutex);
                std::lock_guard lock(alive->valueMutex);
                auto& observers = alive->observers;
                const auto found =
                    std::lower_bound(observers.begin(), observers.end(), id,
                                     [](const auto& each, std::uint64_t key) { return each.first < key; });
                if (found != observers.end() && found->first == id) {
                    observers.erase(found);
                }
            }
        });
    }

    std::shared_ptr<State> m_state;
};

} // namespace vorn
