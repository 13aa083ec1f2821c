#include "core/net/NetworkPath.h"

#include <gtest/gtest.h>

namespace vorn::net {
namespace {

TEST(NetworkPathTest, OnlyUpRunningNonLoopbackNonCellularInterfacesCount) {
    struct Case {
        const char* name;
        bool up, running, loopback, unmetered;
    };
    const Case cases[] = {
        {"eth0", true, true, false, true},    {"wlan0", true, true, false, true},
        {"enp3s0", true, true, false, true},  {"lo", true, true, true, false},
        {"eth0", false, false, false, false}, {"eth0", true, false, false, false},
        {"wwan0", true, true, false, false},  {"rmnet_data0", true, true, false, false},
        {"ccmni1", true, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetworkPath::isUnmetered(c.name, c.up, c.running, c.loopback), c.unmetered) << c.name;
    }
}

TEST(NetworkPathTest, OverrideReplacesTheSystemsAnswerUntilCleared) {
    const bool system = NetworkPath::hasUnmeteredInterface();
    NetworkPath::setUnmeteredOverride(false);
    EXPECT_FALSE(NetworkPath::hasUnmeteredInterface());
    NetworkPath::setUnmeteredOverride(true);
    EXPECT_TRUE(NetworkPath::hasUnmeteredInterface());
    NetworkPath::setUnmeteredOverride(std::nullopt);
    EXPECT_EQ(NetworkPath::hasUnmeteredInterface(), system);
}

TEST(NetworkPathTest, LoopbackHostsAreAlwaysReachableAndTheOverrideAnswersForEveryHost) {
    for (const char* host : {"127.0.0.1", "127.3.4.5", "localhost", "a.localhost", "::1", "[::1]"}) {
        EXPECT_TRUE(NetworkPath::canReach(host)) << host;
    }
    NetworkPath::setUnmeteredOverride(false);
    EXPECT_FALSE(NetworkPath::canReach("127.0.0.1"));
    EXPECT_FALSE(NetworkPath::canReach("files.example"));
    NetworkPath::setUnmeteredOverride(true);
    EXPECT_TRUE(NetworkPath::canReach("files.example"));
    NetworkPath::setUnmeteredOverride(std::nullopt);
}

} // namespace
} // namespace vorn::net
