/*
 * Keeps observers by rising id under a mutex and calls them in that order.
 */
#include "core/player/RouteChangeCenter.h"

namespace vorn {

std::uint64_t RouteChangeCenter::addObserver(Observer observer) {
    std::lock_guard lock(m_mutex);
    const auto id = m_nextId++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void RouteChangeCenter::removeObserver(std::uint64_t id) {
    std::lock_guard lock(m_mutex);
    m_observers.erase(id);
}

void RouteChangeCenter::post(const RouteChange& change) {
    std::map<std::uint64_t, Observer> observers;
    {
        std::lock_guard lock(m_mutex);
        // The copy lets observers add or remove observers without a deadlock; one removed
        // meanwhile may still get this change.
        observers = m_observers;
    }
    for (const auto& [id, observer] : observers) {
        observer(change);
    }
}

} // namespace vorn
