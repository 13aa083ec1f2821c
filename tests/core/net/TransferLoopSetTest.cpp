#include "core/net/TransferLoopSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::net {
namespace {

TEST(TransferLoopSetTest, NeverMoreLoopsThanConnectionsAllowedPerHost) {
    struct Case {
        std::size_t threads;
        long perHost;
        std::size_t loops;
    };
    for (const auto& [threads, perHost, loops] : std::vector<Case>{
             {4, 999, 4}, // the engine's sessions
             {4, 2, 2},   // each loop needs a share of at least one connection
             {3, 1, 1},
             {0, 6, 1}, // at least one
             {1, 0, 1}, // a limit below one counts as one
         }) {
        const TransferLoopSet set("net-test", threads, perHost);
        EXPECT_EQ(set.size(), loops) << threads << " threads, " << perHost << " per host";
    }
}

TEST(TransferLoopSetTest, NewTransfersGoToTheLoopWithTheFewestUnfinished) {
    TransferLoopSet set("net-test", 3, 999);
    std::vector<std::size_t> given;
    for (int i = 0; i < 4; ++i) {
        given.push_back(set.assign());
    }
    EXPECT_EQ(given, (std::vector<std::size_t>{0, 1, 2, 0}));
    set.release(1);
    set.release(1); // loop 1 had one transfer: a second release changes nothing
    EXPECT_EQ(set.assign(), 1U);
    EXPECT_EQ(set.assign(), 1U); // 0: two, 1: one, 2: one → the first of the least busy
    EXPECT_EQ(set.assign(), 2U);
    set.stop();
}

} // namespace
} // namespace vorn::net
