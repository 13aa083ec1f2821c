#pragma once

#include "core/foundation/Queue.h"
#include "core/net/URLSession.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vorn::net {

/// Carries a session's events to its delegate queue, in the order they were given. Any thread.
class EventChannel : public std::enable_shared_from_this<EventChannel> {
public:
    using Event = std::function<void(URLSessionDelegate&, URLSession&)>;

    EventChannel(QueuePtr queue, std::weak_ptr<URLSessionDelegate> delegate);

    void setSession(std::weak_ptr<URLSession> session);
    [[nodiscard]] const QueuePtr& queue() const { return m_queue; }

    /// `event` runs on the delegate queue when the delegate and the session still exist
    /// and the channel is open; otherwise `dropped` runs there (cleanup that must happen).
    void deliver(Event event, std::function<void()> dropped = {});
    /// `work` runs on the delegate queue in order with the events, also after `close`
    /// (completion handlers that must run exactly once).
    void deliverAlways(std::function<void()> work);

    /// No event starts after this returns (work of `deliverAlways` still runs).
    void close();
    [[nodiscard]] bool isClosed() const { return m_closed.load(); }

private:
    QueuePtr m_queue;
    std::weak_ptr<URLSessionDelegate> m_delegate;
    std::weak_ptr<URLSession> m_session;
    std::atomic<bool> m_closed{false};
};

} // namespace vorn::net
