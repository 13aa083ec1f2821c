#pragma once

#include "core/player/RouteChange.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace vorn {

/// The audio session's route-change notifications: posted by whoever watches the sound
/// outputs, from any thread, and handed to every observer on the posting thread.
class RouteChangeCenter {
public:
    using Observer = std::function<void(const RouteChange&)>;

    /// The id removes the observer again.
    std::uint64_t addObserver(Observer observer);
    void removeObserver(std::uint64_t id);
    void post(const RouteChange& change);

private:
    std::mutex m_mutex;
    std::map<std::uint64_t, Observer> m_observers;
    std::uint64_t m_nextId = 1;
};

} // namespace vorn
