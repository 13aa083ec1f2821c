#pragma once

#include "core/player/RouteChange.h"
#include "core/player/SinkPortRouteWatcher.h"

#include <QMediaDevices>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace vorn {
class RouteChangeCenter;
}

namespace vorn::shell {

/// Watches the desktop's sound outputs and posts their changes as route changes: the
/// default output unplugged (a USB or Bluetooth device gone from the list of outputs, or
/// headphones pulled from the jack of the card that plays on, which `ports` tell) pauses
/// playback. GUI thread.
class AudioRouteMonitor final : public QObject {
    Q_OBJECT

public:
    AudioRouteMonitor(RouteChangeCenter& center, std::unique_ptr<SinkPortSource> ports, QObject* parent = nullptr);

private:
    void outputsChanged();

    RouteChangeCenter& m_center;
    QMediaDevices m_devices;
    std::vector<AudioOutputDevice> m_outputs;
    std::optional<AudioOutputDevice> m_default;
    SinkPortRouteWatcher m_ports;
};

} // namespace vorn::shell
