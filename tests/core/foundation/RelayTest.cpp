/*
 * Covers how values travel from a relay to its observers: directly, through map, through
 * combineLatest, or across to a queue. A subscription lives until its handle or the bag holding it
 * is disposed, and much of the file tests the moment of that disposal: from inside the observer,
 * while another thread is sending, and with later values already accepted.
 */
#include "core/foundation/Relay.h"

#include "core/foundation/Queue.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vorn {
namespace {

TEST(RelayTest, NewObserverGetsCurrentValueAndEveryValueIncludingEqualOnes) {
    Relay<int> relay(1);
    std::vector<int> seen;
    DisposeBag bag;
    relay.subscribe([&](const int& value) { seen.push_back(value); }).disposed(bag);
    relay.accept(2);
    relay.accept(2);
    // The 1 arrives during subscribe; the second 2 shows that equal neighbours are not merged.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(relay.value(), 2);
}

TEST(RelayTest, ReplacingTheBagEndsItsSubscriptionsEvenFromInsideTheObserver) {
    Relay<int> relay(0);
    std::vector<int> seen;
    // Held by pointer and filled only after subscribe returns, so the initial 0 is delivered
    // before the bag owns the subscription. The bag is first replaced when 1 arrives.
    auto bag = std::make_unique<DisposeBag>();
    relay
        .subscribe([&](const int& value) {
            seen.push_back(value);
            if (value == 1) {
                *bag = DisposeBag(); // disposing while delivering must not deadlock
            }
        })
        .disposed(*bag);
    relay.accept(1);
    relay.accept(2);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST(RelayTest, ObservableOutlivesItsRelay) {
    std::vector<int> seen;
    DisposeBag bag;
    {
        Relay<int> relay(5);
        auto observable = relay.asObservable();
        observable.subscribe([&](const int& value) { seen.push_back(value); }).disposed(bag);
    }
    // The value 5 was delivered while the relay lived; the bag outlives the relay and must still
    // be destroyed cleanly afterwards.
    EXPECT_EQ(seen, (std::vector<int>{5}));
}

TEST(RelayTest, NoDeliveryAfterDisposeReturnsWhileAnotherThreadAccepts) {
    Relay<int> relay(0);
    std::atomic<bool> disposed{false};
    std::atomic<bool> lateCall{false};
    auto subscription = relay.subscribe([&](const int&) {
        if (disposed) {
            lateCall = true;
        }
    });
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        for (int i = 0; !stop; ++i) {
            relay.accept(i);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Must also wait for a call already running on the producer thread. If it returned early, that
    // call could still read the flag set on the next line and count as late.
    subscription.dispose();
    disposed = true;
    // The producer keeps accepting during this pause, which gives a late delivery the chance to
    // happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
    producer.join();
    EXPECT_FALSE(lateCall);
}

TEST(RelayTest, CombineLatestOfListsEmitsOnceAllHaveValuesThenOnEveryChange) {
    Relay<float> a(0.1F);
    Relay<float> b(0.2F);
    std::vector<std::vector<float>> seen;
    DisposeBag bag;
    combineLatest(std::vector<Observable<float>>{a.asObservable(), b.asObservable()})
        .subscribe([&](const std::vector<float>& values) { seen.push_back(values); })
        .disposed(bag);
    // Only b changes, yet the new list repeats the latest 0.1 from a, in source order.
    b.accept(0.5F);
    ASSERT_EQ(seen.size(), 2U); // the first list once both had given their current value
    EXPECT_EQ(seen[0], (std::vector<float>{0.1F, 0.2F}));
    EXPECT_EQ(seen[1], (std::vector<float>{0.1F, 0.5F}));
}

TEST(RelayTest, CombineLatestOfNoSourcesGivesOneEmptyList) {
    int calls = 0;
    DisposeBag bag;
    combineLatest(std::vector<Observable<int>>{})
        .subscribe([&](const std::vector<int>& values) {
            EXPECT_TRUE(values.empty());
            ++calls;
        })
        .disposed(bag);
    EXPECT_EQ(calls, 1);
}

TEST(RelayTest, CombineLatestOfDifferentTypesGivesTuples) {
    Relay<int> count(1);
    Relay<std::string> name("a");
    std::vector<std::tuple<int, std::string>> seen;
    DisposeBag bag;
    combineLatest(count.asObservable(), name.asObservable())
        .subscribe([&](const std::tuple<int, std::string>& value) { seen.push_back(value); })
        .disposed(bag);
    name.accept("b");
    count.accept(2);
    // Three tuples: (1, "a") on subscribing, (1, "b") after the name changes, (2, "b") after the
    // count does.
    ASSERT_EQ(seen.size(), 3U);
    EXPECT_EQ(seen.back(), std::make_tuple(2, std::string("b")));
}

TEST(RelayTest, ObserveOnDeliversInOrderOnTheQueueAndStopsWhenDisposedThere) {
    Relay<int> relay(0);
    std::vector<int> seen;
    bool onMain = true;
    // Created empty first so that the observer can reach its own subscription. The assignment is
    // complete before the producer starts, hence before a 3 can arrive.
    auto subscription = std::make_shared<Disposable>();
    *subscription = relay.asObservable().observeOn(Queue::main()).subscribe([&](const int& value) {
        onMain = onMain && Queue::main()->isCurrent();
        seen.push_back(value);
        if (value == 3) {
            subscription->dispose();
        }
    });
    std::thread producer([&] {
        for (int i = 1; i <= 5; ++i) {
            relay.accept(i);
        }
    });
    // Joining before draining means 4 and 5 have already been accepted when the observer disposes
    // at 3, so disposal has to drop values already on their way.
    producer.join();
    test::mainLoop().drain();
    EXPECT_TRUE(onMain);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST(RelayTest, MapTransformsEveryValue) {
    Relay<int> relay(2);
    std::vector<std::string> seen;
    DisposeBag bag;
    relay.asObservable()
        .map([](const int& value) { return std::to_string(value * 10); })
        .subscribe([&](const std::string& value) { seen.push_back(value); })
        .disposed(bag);
    relay.accept(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"20", "30"}));
}

} // namespace
} // namespace vorn
