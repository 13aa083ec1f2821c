/*
 * A popup banner accepts a request when idle, refuses and drops one made while it shows, and is
 * ready again once finished() has been called.
 */
#include "core/browser/PopupBanner.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(PopupBannerTest, PopupsWhileTheBannerShowsAreIgnoredWithoutAQueue) {
    PopupBanner banner;
    EXPECT_TRUE(banner.request());
    EXPECT_FALSE(banner.request());
    EXPECT_TRUE(banner.isShowing());
    banner.finished();
    EXPECT_FALSE(banner.isShowing());
    EXPECT_TRUE(banner.request()) << "the next popup after the fade-out shows it again";
    EXPECT_EQ(PopupBanner::FADE_IN + PopupBanner::SHOWN + PopupBanner::FADE_OUT, std::chrono::milliseconds(1500));
}

} // namespace
} // namespace vorn
