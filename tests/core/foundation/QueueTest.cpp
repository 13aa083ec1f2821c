/*
 * Exercises the queues, the timers built on them and the locked variable that collects results
 * across threads. Blocks capture the test's locals by reference, so a test waits for its blocks to
 * finish before those locals go away. Work on the main queue advances while the test runs the main
 * loop.
 */
#include "core/foundation/Queue.h"

#include "core/foundation/AtomicVar.h"
#include "core/foundation/Timer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;

TEST(QueueTest, SerialQueueRunsInOrderOneAtATimeAndKnowsItIsCurrent) {
    auto queue = Queue::makeSerial("test.serial");
    AtomicVar<std::vector<int>> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> currentEverywhere{true};
    std::atomic<int> done{0};
    for (int i = 0; i < 200; ++i) {
        queue->async([&, i] {
            // The counter returns its previous value, so anything but 0 means another block is
            // still between this line and the decrement below.
            if (running.fetch_add(1) != 0) {
                overlapped = true;
            }
            currentEverywhere = currentEverywhere && queue->isCurrent();
            order.mutate([i](auto& list) { list.push_back(i); });
            running.fetch_sub(1);
            // Counted last, after the list has its entry: once 200 is reached, no block has list
            // work left.
            done.fetch_add(1);
        });
    }
    ASSERT_TRUE(test::runUntil([&] { return done == 200; }, 5s));
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(currentEverywhere);
    EXPECT_FALSE(queue->isCurrent());
    const auto list = order.get();
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

TEST(QueueTest, WorkFromAnotherThreadRunsOnTheMainLoop) {
    std::atomic<bool> ranOnMain{false};
    // The detour through the global queue makes the post to the main queue come from a block
    // running elsewhere.
    Queue::global()->async([&] { Queue::main()->async([&] { ranOnMain = Queue::main()->isCurrent(); }); });
    EXPECT_TRUE(test::runUntil([&] { return ranOnMain.load(); }, 5s));
}

TEST(QueueTest, AsyncAfterWaitsAtLeastTheDelay) {
    // Taken before scheduling, so the measured time can only be longer than the real delay.
    const auto start = std::chrono::steady_clock::now();
    bool fired = false;
    Queue::main()->asyncAfter(50ms, [&] { fired = true; });
    ASSERT_TRUE(test::runUntil([&] { return fired; }, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(TimerTest, RepeatingTimerTicksOnItsQueueUntilCancelled) {
    int ticks = 0;
    Timer timer = Timer::repeating(Queue::main(), 10ms, [&] { ++ticks; });
    ASSERT_TRUE(test::runUntil([&] { return ticks >= 3; }, 5s));
    timer.cancel();
    const int atCancel = ticks;
    // Five more periods of 10 ms, enough for a timer that survived the cancel to show itself.
    test::mainLoop().runFor(50ms);
    EXPECT_EQ(ticks, atCancel);
    EXPECT_FALSE(timer.isValid());
}

TEST(TimerTest, OneShotFiresOnceAndDestroyingTheHandleCancels) {
    int fired = 0;
    Timer once = Timer::once(Queue::main(), 10ms, [&] { ++fired; });
    ASSERT_TRUE(test::runUntil([&] { return fired == 1; }, 5s));
    EXPECT_FALSE(once.isValid());
    {
        // The handle dies at the closing brace, before the loop runs again, so its 10 ms never
        // elapse on a live timer.
        Timer dropped = Timer::once(Queue::main(), 10ms, [&] { ++fired; });
    }
    test::mainLoop().runFor(60ms);
    EXPECT_EQ(fired, 1);
}

TEST(AtomicVarTest, MutateIsOneLockedStep) {
    AtomicVar<int> counter(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                // Read and write happen under one lock. With a separate get and set, two threads
                // could both read 5 and both store 6, and the total would fall short of 8 x 1000.
                counter.mutate([](int& value) { ++value; });
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter.get(), 8000);
}

} // namespace
} // namespace vorn
