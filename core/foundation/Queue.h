#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vorn {

class Queue;
using QueuePtr = std::shared_ptr<Queue>;

/// A place where work runs later: the main queue, a serial queue or the global pool.
/// `async` may be called from any thread. Serial queues run their work one item at a
/// time, in the order it was given; the global pool runs it concurrently.
class Queue : public std::enable_shared_from_this<Queue> {
public:
    virtual ~Queue() = default;

    /// Runs `work` later on this queue. Never runs it inline.
    virtual void async(std::function<void()> work) = 0;
    /// True when the calling code is running on this queue.
    [[nodiscard]] virtual bool isCurrent() const = 0;
    [[nodiscard]] virtual const std::string& label() const = 0;

    /// Runs `work` on this queue once `delay` has passed (through the timer thread).
    void asyncAfter(std::chrono::milliseconds delay, std::function<void()> work);

    /// The application's main queue: Qt's event loop inside the app, the run loop of
    /// `RunLoop` in core tests and headless tools. All engine state lives on it.
    [[nodiscard]] static const QueuePtr& main();
    /// Replaces the main queue. Called once at start-up, before any other queue use.
    static void installMain(QueuePtr queue);
    /// The global pool for long work (imports, archive extraction, conversions).
    [[nodiscard]] static const QueuePtr& global();
    /// A new serial queue that runs on the global pool's threads.
    [[nodiscard]] static QueuePtr makeSerial(std::string label);
    /// Stops the pool and the timer thread after the work that is running; queued
    /// work is dropped. Called once when the process leaves.
    static void shutdown();
};

} // namespace vorn
