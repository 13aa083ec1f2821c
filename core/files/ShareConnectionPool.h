#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {

/// The connection threads of the file-sharing server: at most `size` connections are
/// served at once. One that arrives while every thread is busy is not queued (a queue
/// would let one client hold every later connection open and waiting): its task runs at
/// once on the accepting thread with `isRefusing` true, and closes it.
///
/// Made by the server's listening thread, which calls `enqueue`; tasks run on threads of
/// its own, started as they are needed and kept until `shutdown`.
class ShareConnectionPool final : public httplib::TaskQueue {
public:
    explicit ShareConnectionPool(std::size_t size);
    ~ShareConnectionPool() override;
    ShareConnectionPool(const ShareConnectionPool&) = delete;
    ShareConnectionPool& operator=(const ShareConnectionPool&) = delete;

    void enqueue(std::function<void()> task) override;
    /// Returns once every task handed out has run.
    void shutdown() override;

    /// True while the calling thread runs a task the pool had no thread for.
    [[nodiscard]] static bool isRefusing();

private:
    void work(std::function<void()> task);

    std::size_t m_size;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_handed;
    std::size_t m_idle = 0;
    bool m_shuttingDown = false;
    std::vector<std::thread> m_threads;
};

} // namespace vorn
