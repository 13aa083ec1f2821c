#include "core/foundation/DataFolderLock.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// What a second process meets; that a killed holder lets go is shown with real processes
// in the end-to-end tests.
TEST(DataFolderLockTest, OneHolderAtATimeUntilItLetsGo) {
    test::TemporaryDirectory home;
    const auto folder = home.path() / "data" / "vorn";
    auto first = DataFolderLock::acquire(folder);
    ASSERT_TRUE(first) << first.error().message;
    const auto second = DataFolderLock::acquire(folder);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, DataFolderLockError::Code::heldByAnotherProcess);
    EXPECT_EQ(second.error().message, "another Vorn process is using this data folder");
    // Another folder has an owner of its own.
    EXPECT_TRUE(DataFolderLock::acquire(home.path() / "other"));

    auto moved = std::move(*first);
    EXPECT_FALSE(DataFolderLock::acquire(folder)) << "a moved lock is still held";
    { [[maybe_unused]] const auto gone = std::move(moved); }
    EXPECT_TRUE(DataFolderLock::acquire(folder));
}

} // namespace
} // namespace vorn
