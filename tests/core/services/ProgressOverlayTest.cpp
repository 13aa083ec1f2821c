/*
 * Checks that overlapping holds drive one installed overlay, which records its calls as text for
 * comparison.
 */
#include "core/services/ProgressOverlay.h"

#include "tests/support/RecordingServices.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorn {
namespace {

TEST(ProgressOverlay, OperationsAtOnceShareOneOverlayHiddenWhenTheLastEnds) {
    auto overlay = std::make_shared<test::RecordingProgressOverlay>();
    ProgressOverlay::install(overlay);
    {
        std::optional<ProgressOverlayHold> extraction(std::in_place);
        ProgressOverlayHold batch("1/3");
        batch.setStatus("2/3");
        // The batch still holds the overlay, so ending this hold makes no call.
        extraction.reset();
        EXPECT_TRUE(overlay->shown());
        batch.end();
        // After the first end, another end, a status or the destructor adds nothing.
        batch.end();
        batch.setStatus("3/3");
    }
    EXPECT_EQ(overlay->calls(), (std::vector<std::string>{"show:", "show:1/3", "show:2/3", "dismiss"}));
    ProgressOverlay::install(nullptr);
    ProgressOverlayHold withoutOverlay("ignored");
}

} // namespace
} // namespace vorn
