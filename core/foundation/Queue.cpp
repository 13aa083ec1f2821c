/*
 * Runs work on one shared thread pool, either concurrently or through strands that keep a serial
 * queue's items in order. Delayed work waits on the timer thread and is then posted to its queue
 * like other work. The main queue sits in a slot guarded by a mutex, filled by installMain or,
 * failing that, by a RunLoop on first use.
 */
#include "core/foundation/Queue.h"

#include "core/foundation/RunLoop.h"
#include "core/foundation/Timer.h"
#include "core/foundation/TimerThread.h"

#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>

namespace vorn {
namespace {

// The pool lives until `Queue::shutdown` and is never destroyed: work may still be
// queued while static objects are torn down at exit.
asio::thread_pool& pool() {
    // hardware_concurrency may return 0 when the count is unknown; the pool still gets four
    // threads.
    static auto* instance = new asio::thread_pool(std::max(4U, std::thread::hardware_concurrency()));
    return *instance;
}

class GlobalQueue final : public Queue {
public:
    void async(std::function<void()> work) override { asio::post(pool(), std::move(work)); }
    // True on every pool thread, also while it runs a serial queue's work.
    [[nodiscard]] bool isCurrent() const override { return pool().get_executor().running_in_this_thread(); }
    [[nodiscard]] const std::string& label() const override { return m_label; }

private:
    std::string m_label{"global"};
};

// Owns no thread: successive items may run on different pool threads, but the strand never lets
// two overlap.
class SerialQueue final : public Queue {
public:
    explicit SerialQueue(std::string label) : m_strand(asio::make_strand(pool())), m_label(std::move(label)) {}

    void async(std::function<void()> work) override { asio::post(m_strand, std::move(work)); }
    [[nodiscard]] bool isCurrent() const override { return m_strand.running_in_this_thread(); }
    [[nodiscard]] const std::string& label() const override { return m_label; }

private:
    asio::strand<asio::thread_pool::executor_type> m_strand;
    std::string m_label;
};

std::mutex& mainMutex() {
    static std::mutex mutex;
    return mutex;
}

QueuePtr& mainSlot() {
    static QueuePtr* slot = new QueuePtr();
    return *slot;
}

} // namespace

void Queue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    // The weak reference keeps a pending delay from prolonging the queue's life; if the queue is
    // gone by then, the work is dropped.
    TimerThread::shared().schedule(delay, [queue = weak_from_this(), work = std::move(work)]() mutable {
        if (auto target = queue.lock()) {
            target->async(std::move(work));
        }
    });
}

const QueuePtr& Queue::main() {
    std::lock_guard lock(mainMutex());
    auto& slot = mainSlot();
    if (!slot) {
        // A RunLoop belongs to the thread that constructs it, so here the first caller's thread
        // becomes the main one.
        slot = std::make_shared<RunLoop>();
    }
    return slot;
}

void Queue::installMain(QueuePtr queue) {
    std::lock_guard lock(mainMutex());
    mainSlot() = std::move(queue);
}

const QueuePtr& Queue::global() {
    static auto* instance = new QueuePtr(std::make_shared<GlobalQueue>());
    return *instance;
}

QueuePtr Queue::makeSerial(std::string label) {
    return std::make_shared<SerialQueue>(std::move(label));
}

void Queue::shutdown() {
    TimerThread::shared().stop();
    pool().stop();
    // Waits for the pool's threads to finish, so this must be called from outside the pool.
    pool().join();
}

} // namespace vorn
