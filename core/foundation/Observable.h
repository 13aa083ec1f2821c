#pragma once

#include "core/foundation/Disposable.h"
#include "core/foundation/Queue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace vorn {

/// A source of values that observers subscribe to. Relays give one through
/// `asObservable`; the operators below derive new ones. Subscribing returns the
/// Disposable that ends the subscription.
template <typename T> class Observable {
public:
    using Observer = std::function<void(const T&)>;
    using SubscribeFn = std::function<Disposable(Observer)>;

    explicit Observable(SubscribeFn subscribe) : m_subscribe(std::move(subscribe)) {}

    Disposable subscribe(Observer observer) const { return m_subscribe(std::move(observer)); }

    /// Values passed through `transform`.
    template <typename F>
    [[nodiscard]] auto map(F transform) const -> Observable<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto upstream = m_subscribe;
        return Observable<U>([upstream, transform](typename Observable<U>::Observer observer) {
            return upstream(
                [transform, observer = std::move(observer)](const T& value) { observer(transform(value)); });
        });
    }

    /// Delivers every value on `queue`, in order for a serial queue. After the
    /// subscription is disposed on `queue`, no value is delivered any more.
    [[nodiscard]] Observable<T> observeOn(QueuePtr queue) const {
        auto upstream = m_subscribe;
        return Observable<T>([upstream, queue](Observer observer) {
            auto alive = std::make_shared<std::atomic<bool>>(true);
            auto shared = std::make_shared<Observer>(std::move(observer));
            auto inner = std::make_shared<Disposable>(upstream([queue, alive, shared](const T& value) {
                queue->async([alive, shared, value] {
                    if (*alive) {
                        (*shared)(value);
                    }
                });
            }));
            return Disposable([alive, inner] {
                *alive = false;
                inner->dispose();
            });
        });
    }

private:
    SubscribeFn m_subscribe;
};

/// The list of the latest values of all sources, in source order, each time one of
/// them changes, once every source has given a value. With no sources, one empty list.
template <typename T> [[nodiscard]] Observable<std::vector<T>> combineLatest(std::vector<Observable<T>> sources) {
    return Observable<std::vector<T>>([sources](std::function<void(const std::vector<T>&)> observer) {
        if (sources.empty()) {
            observer({});
            return Disposable();
        }
        struct State {
            std::recursive_mutex mutex;
            std::vector<std::optional<T>> latest;
            std::size_t missing = 0;
            std::function<void(const std::vector<T>&)> observer;
        };
        auto state = std::make_shared<State>();
        state->latest.resize(sources.size());
        state->missing = sources.size();
        state->observer = std::move(observer);
        auto inner = std::make_shared<std::vector<Disposable>>();
        for (std::size_t index = 0; index < sources.size(); ++index) {
            inner->push_back(sources[index].subscribe([state, index](const T& value) {
                std::lock_guard lock(state->mutex);
                if (!state->latest[index]) {
                    --state->missing;
                }
                state->latest[index] = value;
                if (state->missing == 0) {
                    std::vector<T> all;
                    all.reserve(state->latest.size());
                    for (const auto& item : state->latest) {
                        all.push_back(*item);
                    }
                    state->observer(all);
                }
            }));
        }
        return Disposable([inner] {
            for (auto& item : *inner) {
                item.dispose();
            }
        });
    });
}

/// The latest value of each source as one tuple, each time one of them changes, once
/// every source has given a value.
template <typename... Ts> [[nodiscard]] Observable<std::tuple<Ts...>> combineLatest(Observable<Ts>... sources) {
    return Observable<std::tuple<Ts...>>([sources...](std::function<void(const std::tuple<Ts...>&)> observer) {
        struct State {
            std::recursive_mutex mutex;
            std::tuple<std::optional<Ts>...> latest;
            std::function<void(const std::tuple<Ts...>&)> observer;
        };
        auto state = std::make_shared<State>();
        state->observer = std::move(observer);
        auto inner = std::make_shared<std::vector<Disposable>>();
        auto emitIfComplete = [state] {
            const bool complete =
                std::apply([](const auto&... item) { return (item.has_value() && ...); }, state->latest);
            if (complete) {
                state->observer(
                    std::apply([](const auto&... item) { return std::tuple<Ts...>(*item...); }, state->latest));
            }
        };
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (inner->push_back(sources.subscribe([state, emitIfComplete](const Ts& value) {
                std::lock_guard lock(state->mutex);
                std::get<I>(state->latest) = value;
                emitIfComplete();
            })),
             ...);
        }
        (std::index_sequence_for<Ts...>{});
        return Disposable([inner] {
            for (auto& item : *inner) {
                item.dispose();
            }
        });
    });
}

} // namespace vorn
