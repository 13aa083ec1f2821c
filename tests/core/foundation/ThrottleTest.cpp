/*
 * Checks the timing of throttle on the main queue: a value passes at once when no interval is
 * running, and otherwise the latest one waits for the interval's end. The tests measure lower
 * bounds only, since a busy machine may deliver later but must not deliver earlier. Relays supply
 * the values, and running the main loop lets the held ones out.
 */
#include "core/foundation/Throttle.h"

#include "core/foundation/Relay.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Pairs a value with its time of arrival at the observer, so gaps between deliveries can be
// measured.
struct Delivery {
    int value;
    Clock::time_point at;
};

TEST(ThrottleTest, FirstValuePassesAtOnceAndTheLastOfABurstComesAtTheIntervalsEnd) {
    Relay<int> relay(1);
    std::vector<Delivery> seen;
    DisposeBag bag;
    // Read before subscribing, so the interval cannot have begun earlier and 300 ms from here is a
    // valid lower bound.
    const auto start = Clock::now();
    throttle(relay.asObservable(), 300ms, Queue::main())
        .subscribe([&](const int& value) {
            seen.push_back({value, Clock::now()});
        })
        .disposed(bag);
    ASSERT_EQ(seen.size(), 1U); // on the queue: delivered before subscribe returned
    EXPECT_EQ(seen[0].value, 1);

    relay.accept(2);
    relay.accept(3);
    // Each value replaces the one held before it: 2 and 3 are never delivered and 4 is.
    relay.accept(4);
    EXPECT_EQ(seen.size(), 1U);
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].value, 4);
    EXPECT_GE(seen[1].at - start, 300ms);

    // The trailing delivery starts a new interval: a value right after it waits too.
    relay.accept(5);
    EXPECT_EQ(seen.size(), 2U);
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[2].value, 5);
    EXPECT_GE(seen[2].at - seen[1].at, 300ms);

    // Nothing further was held back.
    test::mainLoop().runFor(400ms);
    EXPECT_EQ(seen.size(), 3U);
}

TEST(ThrottleTest, AValueAfterAQuietIntervalPassesAtOnce) {
    Relay<int> relay(1);
    std::vector<int> seen;
    DisposeBag bag;
    throttle(relay.asObservable(), 50ms, Queue::main())
        .subscribe([&](const int& value) { seen.push_back(value); })
        .disposed(bag);
    // Lets the 50 ms interval opened by the first value run out with nothing held, so the 2 goes
    // through inside accept, without the loop running again.
    test::mainLoop().runFor(80ms);
    relay.accept(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(ThrottleTest, ValuesFromAnotherThreadAreDeliveredOnTheQueueAtMostOncePerInterval) {
    Relay<int> relay(0);
    std::vector<Delivery> seen;
    std::atomic<bool> offQueue{false};
    DisposeBag bag;
    throttle(relay.asObservable(), 100ms, Queue::main())
        .subscribe([&](const int& value) {
            if (!Queue::main()->isCurrent()) {
                offQueue = true;
            }
            seen.push_back({value, Clock::now()});
        })
        .disposed(bag);
    std::atomic<bool> done{false};
    std::thread producer([&] {
        // Fifty values at least 5 ms apart take 250 ms or more, so the sending spans several
        // intervals.
        for (int i = 1; i <= 50; ++i) {
            relay.accept(i);
            std::this_thread::sleep_for(5ms);
        }
        done = true;
    });
    // Waits for the last value as well as the producer: 50 may still be held when the thread
    // finishes.
    ASSERT_TRUE(test::runUntil([&] { return done && !seen.empty() && seen.back().value == 50; }));
    producer.join();
    EXPECT_FALSE(offQueue);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // A delivery is timed when the queue runs it, which may lag its start a little.
        EXPECT_GE(seen[i].at - seen[i - 1].at, 75ms) << i;
        // Gaps between values are expected, but a repeated or older value would mean a held one
        // was delivered twice or out of order.
        EXPECT_GT(seen[i].value, seen[i - 1].value);
    }
}

TEST(ThrottleTest, NothingIsDeliveredAfterDispose) {
    Relay<int> relay(1);
    std::vector<int> seen;
    auto bag = std::make_unique<DisposeBag>();
    throttle(relay.asObservable(), 50ms, Queue::main())
        .subscribe([&](const int& value) { seen.push_back(value); })
        .disposed(*bag);
    relay.accept(2); // held for the end of the interval
    // Destroys the subscription while the 2 is still held; the 120 ms that follow go well past the
    // point where it would have come out.
    bag.reset();
    test::mainLoop().runFor(120ms);
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

} // namespace
} // namespace vorn
