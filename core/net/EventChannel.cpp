#include "core/net/EventChannel.h"

namespace vorn::net {

EventChannel::EventChannel(QueuePtr queue, std::weak_ptr<URLSessionDelegate> delegate)
    : m_queue(std::move(queue)), m_delegate(std::move(delegate)) {}

void EventChannel::setSession(std::weak_ptr<URLSession> session) {
    m_session = std::move(session);
}

void EventChannel::deliver(Event event, std::function<void()> dropped) {
    enqueue([self = shared_from_this(), event = std::move(event), dropped = std::move(dropped)] {
        auto delegate = self->m_delegate.lock();
        auto session = self->m_session.lock();
        if (delegate && session && !self->m_closed.load()) {
            event(*delegate, *session);
        } else if (dropped) {
            dropped();
        }
    });
}

void EventChannel::deliverAlways(std::function<void()> work) {
    enqueue(std::move(work));
}

void EventChannel::enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        if (m_holds > 0) {
            m_waiting.push_back(std::move(work));
            return;
        }
    }
    m_queue->async(std::move(work));
}

void EventChannel::hold() {
    std::lock_guard lock(m_mutex);
    ++m_holds;
}

void EventChannel::release() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(m_mutex);
        if (m_holds == 0 || --m_holds > 0) {
            return;
        }
        waiting.swap(m_waiting);
    }
    // Run here, on the delegate queue: anything given after the swap is queued behind us.
    for (auto& work : waiting) {
        work();
    }
}

void EventChannel::close() {
    m_closed = true;
}

} // namespace vorn::net
