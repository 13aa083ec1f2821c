#pragma once

#include "core/player/SinkPortSource.h"

#include <memory>
#include <mutex>
#include <optional>

namespace vorn {

class RouteChangeCenter;

/// Posts the route changes that the default output's ports make (headphones pulled from
/// the jack of the card that keeps playing) to the route-change centre, from the
/// source's thread. Its first reading, and the first after the server came back, only
/// sets what later readings are compared with.
class SinkPortRouteWatcher {
public:
    SinkPortRouteWatcher(RouteChangeCenter& center, std::unique_ptr<SinkPortSource> source);
    ~SinkPortRouteWatcher();
    SinkPortRouteWatcher(const SinkPortRouteWatcher&) = delete;
    SinkPortRouteWatcher& operator=(const SinkPortRouteWatcher&) = delete;

private:
    void received(const std::optional<SinkPortState>& state);

    RouteChangeCenter& m_center;
    std::mutex m_mutex;
    std::optional<SinkPortState> m_last;
    // Last, so that it stops calling in before the rest goes.
    std::unique_ptr<SinkPortSource> m_source;
};

} // namespace vorn
