#include "core/foundation/TimerThread.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <thread>

namespace vorn {

struct TimerThread::Impl {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    std::thread thread{[this] { context.run(); }};
};

TimerThread::TimerThread() : m_impl(new Impl) {}

// Never destroyed: timers may be cancelled while static objects are torn down at exit.
TimerThread& TimerThread::shared() {
    static auto* instance = new TimerThread();
    return *instance;
}

std::function<void()> TimerThread::scheduleAt(TimePoint when, std::function<void()> work) {
    auto timer = std::make_shared<asio::steady_timer>(m_impl->context);
    // The timer object is only touched on the timer thread: arming and cancelling are posted.
    asio::post(m_impl->context, [timer, when, work = std::move(work)]() mutable {
        timer->expires_at(when);
        timer->async_wait([timer, work = std::move(work)](const std::error_code& error) {
            if (!error) {
                work();
            }
        });
    });
    auto* context = &m_impl->context;
    return [timer, context] { asio::post(*context, [timer] { timer->cancel(); }); };
}

void TimerThread::stop() {
    m_impl->guard.reset();
    m_impl->context.stop();
    if (m_impl->thread.joinable() && m_impl->thread.get_id() != std::this_thread::get_id()) {
        m_impl->thread.join();
    }
}

} // namespace vorn
