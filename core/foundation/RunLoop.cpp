/*
 * Keeps a locked list of work that other threads add to and the owning thread runs in order,
 * through runUntil, runFor or drain. Adding work or calling wake ends a wait early.
 */
#include "core/foundation/RunLoop.h"

#include <algorithm>

namespace vorn {

// The constructing thread becomes the owner that isCurrent compares with, so build the loop on the
// thread that will run it.
RunLoop::RunLoop() : m_owner(std::this_thread::get_id()) {}

void RunLoop::async(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_ready.notify_all();
}

bool RunLoop::isCurrent() const {
    return std::this_thread::get_id() == m_owner;
}

const std::string& RunLoop::label() const {
    return m_label;
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Checked again after each item, so the loop stops as soon as one fulfils the condition
        // and leaves the rest queued.
        if (done()) {
            return true;
        }
        std::function<void()> next;
        {
            std::unique_lock lock(m_mutex);
            // Conditions set by other threads are seen within a millisecond even when
            // nothing is posted to the loop.
            const auto until = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
            m_ready.wait_until(lock, until, [this] { return !m_work.empty() || m_woken; });
            m_woken = false;
            if (m_work.empty()) {
                // The deadline counts only once the list is empty; queued work still runs after it
                // has passed.
                if (std::chrono::steady_clock::now() >= deadline) {
                    lock.unlock();
                    return done();
                }
                continue;
            }
            next = std::move(m_work.front());
            m_work.pop_front();
        }
        // Run without the lock, so the work can itself call async or wake.
        next();
    }
}

void RunLoop::runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

// Also runs work added meanwhile, and returns once the list is empty without waiting for more.
void RunLoop::drain() {
    while (true) {
        std::function<void()> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_work.empty()) {
                return;
            }
            next = std::move(m_work.front());
            m_work.pop_front();
        }
        next();
    }
}

void RunLoop::wake() {
    {
        std::lock_guard lock(m_mutex);
        // The flag preserves a wake that arrives before the loop starts waiting.
        m_woken = true;
    }
    m_ready.notify_all();
}

std::shared_ptr<RunLoop> RunLoop::installAsMain() {
    auto loop = std::make_shared<RunLoop>();
    Queue::installMain(loop);
    return loop;
}

} // namespace vorn
