#include "core/net/TransferLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace vorn::net {
namespace {

// Threads keep posting while another stops the loop: every post that was accepted runs,
// later posts are refused, and no wake reaches the multi handle after its cleanup (the
// sanitizer builds catch that as a use after free or a data race).
TEST(TransferLoopTest, PostsRacingAStopEitherRunOrAreRefused) {
    for (int round = 0; round < 50; ++round) {
        TransferLoop loop("net-test", 6);
        std::atomic<int> accepted = 0;
        std::atomic<int> ran = 0;
        std::atomic<bool> go = false;
        std::vector<std::thread> posters;
        for (int i = 0; i < 4; ++i) {
            posters.emplace_back([&] {
                while (!go) {
                    std::this_thread::yield();
                }
                while (loop.post([&] { ++ran; })) {
                    ++accepted;
                }
            });
        }
        go = true;
        while (accepted < 20) {
            std::this_thread::yield();
        }
        loop.stop();
        for (auto& poster : posters) {
            poster.join();
        }
        EXPECT_EQ(ran.load(), accepted.load()) << "round " << round;
        EXPECT_FALSE(loop.post([] {}));
    }
}

// A loop stopped from work it runs ends without waiting for itself; posts made from the
// same work after that are refused.
TEST(TransferLoopTest, StopFromTheLoopThreadRefusesLaterPosts) {
    TransferLoop loop("net-test", 6);
    std::atomic<bool> refused = false;
    std::atomic<bool> finished = false;
    ASSERT_TRUE(loop.post([&] {
        loop.stop();
        refused = !loop.post([] {});
        finished = true;
    }));
    while (!finished) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(refused);
}

// Bursts of posts, from one thread and from several at once, each burst sent to a loop
// that has gone back to sleep: every one wakes it at once. A lost wake-up would leave the
// work waiting for the loop's own once-a-second look.
TEST(TransferLoopTest, EveryBurstOfPostsWakesASleepingLoop) {
    for (const int threads : {1, 4}) {
        TransferLoop loop("net-test", 6);
        std::vector<std::thread> posters;
        std::atomic<int> late = 0;
        for (int thread = 0; thread < threads; ++thread) {
            posters.emplace_back([&] {
                for (int burst = 0; burst < 30; ++burst) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2 + burst % 3));
                    std::atomic<int> ran = 0;
                    const int size = 1 + burst % 5;
                    for (int post = 0; post < size; ++post) {
                        EXPECT_TRUE(loop.post([&ran] { ++ran; }));
                    }
                    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
                    while (ran < size && std::chrono::steady_clock::now() < until) {
                        std::this_thread::yield();
                    }
                    late += ran < size ? 1 : 0;
                    while (ran < size) {
                        std::this_thread::yield();
                    }
                }
            });
        }
        for (auto& poster : posters) {
            poster.join();
        }
        EXPECT_EQ(late.load(), 0) << threads << " threads";
    }
}

} // namespace
} // namespace vorn::net
