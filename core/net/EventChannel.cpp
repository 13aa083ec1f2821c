/*
 * Queues each event on the delegate queue and decides there, when its turn comes, whether it still
 * has a receiver.
 */
#include "core/net/EventChannel.h"

namespace vorn::net {

EventChannel::EventChannel(QueuePtr queue, std::weak_ptr<URLSessionDelegate> delegate)
    : m_queue(std::move(queue)), m_delegate(std::move(delegate)) {}

void EventChannel::setSession(std::weak_ptr<URLSession> session) {
    // Written without a lock, so it must be set before the first event is given.
    m_session = std::move(session);
}

void EventChannel::deliver(Event event, std::function<void()> dropped) {
    // Events already waiting when the channel closes are dropped too. The two locked pointers keep
    // delegate and session alive until the event returns.
    m_queue->async([self = shared_from_this(), event = std::move(event), dropped = std::move(dropped)] {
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
    m_queue->async(std::move(work));
}

void EventChannel::close() {
    m_closed = true;
}

} // namespace vorn::net
