#pragma once

#include "core/foundation/Disposable.h"
#include "core/foundation/Observable.h"
#include "core/foundation/Queue.h"
#include "core/foundation/Relay.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

namespace vorn::shell {

/// Delivers every value of `source` to `slot(receiver, value)` on the main queue, in
/// order. Nothing is delivered once `receiver` is destroyed or the returned Disposable is
/// disposed; put it into the receiver's DisposeBag so that the subscription ends with it.
/// `slot` is a member function of the receiver or any callable taking it and the value.
/// Subscribe on the GUI thread.
template <typename T, typename Receiver, typename Slot>
[[nodiscard]] Disposable bindTo(const Observable<T>& source, Receiver* receiver, Slot slot) {
    static_assert(std::is_base_of_v<QObject, Receiver>, "a bound receiver is a QObject");
    QPointer<Receiver> target(receiver);
    return source.observeOn(Queue::main()).subscribe([target, slot = std::move(slot)](const T& value) {
        if (target) {
            std::invoke(slot, target.data(), value);
        }
    });
}

/// `bindTo` over a relay's values (the current one first).
template <typename T, typename Receiver, typename Slot>
[[nodiscard]] Disposable bindTo(const Relay<T>& source, Receiver* receiver, Slot slot) {
    return bindTo(source.asObservable(), receiver, std::move(slot));
}

} // namespace vorn::shell
