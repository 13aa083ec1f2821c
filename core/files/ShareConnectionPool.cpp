/*
 * Runs tasks on up to `m_size` threads, created on demand and reused. A task goes to an idle
 * thread, else to a new one, else it runs on the caller's own thread with `isRefusing` true, so
 * the task can tell that it was not given a pool thread.
 */
#include "core/files/ShareConnectionPool.h"

namespace vorn {
namespace {

thread_local bool t_refusing = false;

} // namespace

ShareConnectionPool::ShareConnectionPool(std::size_t size) : m_size(size) {}

ShareConnectionPool::~ShareConnectionPool() {
    shutdown();
}

bool ShareConnectionPool::isRefusing() {
    return t_refusing;
}

void ShareConnectionPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        // Idle threads already promised a task still count as idle until they wake. With two idle
        // and two handed, a third task needs another thread.
        if (!m_shuttingDown && m_idle > m_handed.size()) {
            m_handed.push_back(std::move(task));
            m_wake.notify_one();
            return;
        }
        if (!m_shuttingDown && m_threads.size() < m_size) {
            m_threads.emplace_back([this, first = std::move(task)]() mutable { work(std::move(first)); });
            return;
        }
    }
    t_refusing = true;
    task();
    t_refusing = false;
}

void ShareConnectionPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
        // Joined outside the lock, which the workers need in order to wake and leave.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }
}

void ShareConnectionPool::work(std::function<void()> task) {
    while (true) {
        task();
        // Frees what the task captured before the thread goes idle.
        task = nullptr;
        std::unique_lock lock(m_mutex);
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_handed.empty() || m_shuttingDown; });
        --m_idle;
        // Tasks handed over before the shutdown are still run; a thread leaves only when none is
        // left.
        if (m_handed.empty()) {
            return;
        }
        task = std::move(m_handed.front());
        m_handed.pop_front();
    }
}

} // namespace vorn
