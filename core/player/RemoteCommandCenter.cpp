/*
 * Keeps an enabled flag for each command and its handlers in the order they were added, and lets
 * send() ask them from the back. Commands start disabled, so a handler hears nothing until
 * setEnabled turns its command on.
 */
#include "core/player/RemoteCommandCenter.h"

#include <algorithm>

namespace vorn {

void RemoteCommandCenter::setEnabled(RemoteCommand command, bool enabled) {
    m_entries[slot(command)].enabled = enabled;
}

bool RemoteCommandCenter::isEnabled(RemoteCommand command) const {
    return m_entries[slot(command)].enabled;
}

RemoteCommandTarget RemoteCommandCenter::addTarget(RemoteCommand command, Handler handler) {
    // Ids run across all commands from 1, so a default-made target with id 0 matches no handler.
    const RemoteCommandTarget target{.command = command, .id = m_nextId++};
    m_entries[slot(command)].handlers.emplace_back(target.id, std::move(handler));
    return target;
}

void RemoteCommandCenter::removeTarget(const RemoteCommandTarget& target) {
    auto& handlers = m_entries[slot(target.command)].handlers;
    std::erase_if(handlers, [&](const auto& entry) { return entry.first == target.id; });
}

std::size_t RemoteCommandCenter::targetCount(RemoteCommand command) const {
    return m_entries[slot(command)].handlers.size();
}

RemoteCommandStatus RemoteCommandCenter::send(const RemoteCommandEvent& event) {
    const auto& entry = m_entries[slot(event.command)];
    if (!entry.enabled) {
        return RemoteCommandStatus::commandFailed;
    }
    // A copy: a handler may register or remove handlers while it runs.
    const auto handlers = entry.handlers;
    // With handlers 1, 2 and 3, 3 is asked first; if it fails and 2 succeeds, 1 is not called.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (it->second(event) == RemoteCommandStatus::success) {
            return RemoteCommandStatus::success;
        }
    }
    return RemoteCommandStatus::commandFailed;
}

} // namespace vorn
