#pragma once

#include "core/player/RouteChange.h"

#include <QMediaDevices>
#include <QObject>

#include <optional>
#include <vector>

namespace vorn {
class RouteChangeCenter;
}

namespace vorn::shell {

/// Watches the desktop's sound outputs and posts their changes as route changes: the
/// default output unplugged (headphones, a USB or Bluetooth device) pauses playback. GUI
/// thread.
class AudioRouteMonitor final : public QObject {
    Q_OBJECT

public:
    explicit AudioRouteMonitor(RouteChangeCenter& center, QObject* parent = nullptr);

private:
    void outputsChanged();

    RouteChangeCenter& m_center;
    QMediaDevices m_devices;
    std::vector<AudioOutputDevice> m_outputs;
    std::optional<AudioOutputDevice> m_default;
};

} // namespace vorn::shell
