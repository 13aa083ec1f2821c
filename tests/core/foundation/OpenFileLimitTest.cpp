/*
 * Lowers this process's own soft limit on open files, then checks what raising it returns against
 * what the system reports.
 */
#include "core/foundation/OpenFileLimit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace vorn {
namespace {

rlimit openFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit;
}

TEST(OpenFileLimitTest, TheSoftLimitRisesTowardsTheHardOneAndNeverFalls) {
    const rlimit before = openFileLimit();
    ASSERT_GE(before.rlim_max, rlim_t{128}) << "the machine's hard limit leaves no room to test";
    rlimit low = before;
    low.rlim_cur = 64;
    // Only the soft value is lowered; an unprivileged process could not raise a lowered hard limit
    // again.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

    EXPECT_EQ(raiseOpenFileLimit(128), 128u);
    EXPECT_EQ(openFileLimit().rlim_cur, rlim_t{128});
    EXPECT_EQ(raiseOpenFileLimit(100), 128u) << "a lower ceiling leaves the limit as it is";
    EXPECT_EQ(openFileLimit().rlim_cur, rlim_t{128});
    EXPECT_EQ(raiseOpenFileLimit(before.rlim_max + 1000), static_cast<std::uint64_t>(before.rlim_max))
        << "never past the hard limit";
    EXPECT_EQ(openFileLimit().rlim_max, before.rlim_max);

    // The limit belongs to the whole process, so later tests would inherit whatever is left here.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
}

} // namespace
} // namespace vorn
