/*
 * Keeps a snapshot of the sound outputs and of the default one, and compares it with the new list
 * whenever the system reports a change. A difference that matters is posted to the route change
 * center, and then the snapshot is renewed. Changes of ports on a card are left to the watcher
 * held beside it.
 */
#include "shell/player/AudioRouteMonitor.h"

#include "core/player/RouteChangeCenter.h"

#include <QAudioDevice>

namespace vorn::shell {
namespace {

AudioOutputDevice deviceOf(const QAudioDevice& device) {
    return {.id = device.id().toStdString(), .name = device.description().toStdString()};
}

std::vector<AudioOutputDevice> currentOutputs() {
    std::vector<AudioOutputDevice> outputs;
    for (const auto& device : QMediaDevices::audioOutputs()) {
        outputs.push_back(deviceOf(device));
    }
    return outputs;
}

std::optional<AudioOutputDevice> currentDefault() {
    const auto device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return std::nullopt;
    }
    return deviceOf(device);
}

} // namespace

AudioRouteMonitor::AudioRouteMonitor(RouteChangeCenter& center, std::unique_ptr<SinkPortSource> ports, QObject* parent)
    : QObject(parent), m_center(center), m_outputs(currentOutputs()), m_default(currentDefault()),
      m_ports(center, std::move(ports)) {
    connect(&m_devices, &QMediaDevices::audioOutputsChanged, this, &AudioRouteMonitor::outputsChanged);
}

void AudioRouteMonitor::outputsChanged() {
    auto outputs = currentOutputs();
    // The old default is compared on purpose: by now the system may have chosen another one, which
    // would hide that the output in use is gone.
    if (const auto change = routeChangeBetween(m_outputs, m_default, outputs)) {
        m_center.post(*change);
    }
    m_outputs = std::move(outputs);
    m_default = currentDefault();
}

} // namespace vorn::shell
