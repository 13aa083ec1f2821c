/*
 * Feeds routeChangeBetween the output devices from before and after a change, with the default
 * device from before, and checks the reason it reports. A vanished device matters only if it was
 * the default, while an added one is reported even though the default was another device.
 */
#include "core/player/RouteChange.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

TEST(RouteChangeTest, theDefaultOutputGoneIsAnExternalOneBecomingUnavailable) {
    const AudioOutputDevice speaker{.id = "speaker", .name = "Built-in Audio"};
    const AudioOutputDevice headset{.id = "usb-headset", .name = "USB Headset"};
    struct Case {
        std::string label;
        std::vector<AudioOutputDevice> before;
        std::optional<AudioOutputDevice> defaultBefore;
        std::vector<AudioOutputDevice> after;
        // Empty when no route change is expected.
        std::optional<unsigned> reason;
    };
    // The first two cases lose the same headset and differ only in the default device, which
    // decides between a reason and none. In the last case the headset vanishes too, but without a
    // known default nothing may be reported.
    for (const auto& c : {
             Case{.label = "default unplugged",
            .before = {speaker, headset},
            .defaultBefore = headset,
            .after = {speaker},
            .reason = RouteChangeReason::oldDeviceUnavailable},
             Case{.label = "another unplugged",
             .before = {speaker, headset},
             .defaultBefore = speaker,
             .after = {speaker},
             .reason = std::nullopt},
             Case{.label = "plugged in",
             .before = {speaker},
             .defaultBefore = speaker,
             .after = {speaker, headset},
             .reason = RouteChangeReason::newDeviceAvailable},
             Case{.label = "nothing changed",
             .before = {speaker},
             .defaultBefore = speaker,
             .after = {speaker},
             .reason = std::nullopt},
             Case{.label = "no default known",
             .before = {headset},
             .defaultBefore = std::nullopt,
             .after = {},
             .reason = std::nullopt},
         }) {
        SCOPED_TRACE(c.label);
        const auto change = routeChangeBetween(c.before, c.defaultBefore, c.after);
        // A missing change and a change without a reason both compare as empty here.
        EXPECT_EQ(change ? change->reason : std::nullopt, c.reason);
        if (c.reason == RouteChangeReason::oldDeviceUnavailable) {
            // Asserted, not just expected, because the next lines dereference it.
            ASSERT_TRUE(change->previousOutputs.has_value());
            EXPECT_TRUE(hasExternalOutput(*change->previousOutputs));
            EXPECT_EQ(change->previousOutputs->front().name, "USB Headset");
        }
    }
}

} // namespace
