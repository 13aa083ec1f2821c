/*
 * Compares two states of a sink's ports through routeChangeBetween and checks which plugging or
 * unplugging it reads out of them. Each case pairs the availability of the headphones and line out
 * with the active port, before and after. The second test covers portTypeFromName, which finds a
 * port's type from its name alone.
 */
#include "core/player/SinkPortState.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

constexpr auto unknown = PortAvailability::unknown;
constexpr auto unplugged = PortAvailability::unavailable;
constexpr auto plugged = PortAvailability::available;

// The speaker is always of unknown availability, as a port without sensing. The line out is too
// unless a case sets it, so the headphone cases need not mention it.
SinkPortState card(PortAvailability headphones, const std::string& active,
                   PortAvailability lineOut = PortAvailability::unknown) {
    return {
        .sink = "alsa_output.pci-0000_00_1f.3.analog-stereo",
        .ports = {{.name = "analog-output-speaker", .type = AudioPortType::builtInSpeaker, .availability = unknown},
                  {.name = "analog-output-headphones", .type = AudioPortType::headphones, .availability = headphones},
                  {.name = "analog-output-lineout", .type = AudioPortType::external, .availability = lineOut}},
        .activePort = active};
}

TEST(SinkPortStateTest, portsOfTheDefaultOutputMakeRouteChanges) {
    const std::string speaker = "analog-output-speaker";
    const std::string headphones = "analog-output-headphones";
    struct Case {
        std::string label;
        SinkPortState before;
        SinkPortState after;
        std::optional<unsigned> reason;
        /// The previous output a reason 2 names.
        std::string previous;
    };
    // The same card under another sink name, for the default moving to a different device.
    auto otherSink = card(plugged, speaker);
    otherSink.sink = "bluez_sink.00_11_22_33_44_55.a2dp_sink";
    const SinkPortState noPorts{.sink = "null", .ports = {}, .activePort = {}};
    // What counts is the port that was active before. Losing it is reported if it is external and
    // has become unavailable, or if the server left it and its availability is unknown. If it is
    // still available after the move, somebody chose the other port and nothing is reported. A
    // port that becomes available is reported when it is the active one afterwards, whether or not
    // it was selected before.
    for (const auto& c : {
             // The headphones go from available to unavailable while they are the active port,
             // which is enough: the next case keeps them selected and must give the same reason.
             // The third has no sensing, so only the move from headphones to speaker tells of the
             // unplugging. Compare the fifth, with the same move but the headphones still plugged
             // in, which gives no reason.
             Case{.label = "jack pulled, the server moves to the speaker",
            .before = card(plugged, headphones),
            .after = card(unplugged, speaker),
            .reason = RouteChangeReason::oldDeviceUnavailable,
            .previous = headphones},
             Case{.label = "jack pulled, the headphones stay selected",
             .before = card(plugged, headphones),
             .after = card(unplugged, headphones),
             .reason = RouteChangeReason::oldDeviceUnavailable,
             .previous = headphones},
             Case{.label = "a card without jack sensing moves to the speaker",
             .before = card(unknown, headphones),
             .after = card(unknown, speaker),
             .reason = RouteChangeReason::oldDeviceUnavailable,
             .previous = headphones},
             Case{.label = "line out pulled",
             .before = card(unplugged, "analog-output-lineout", plugged),
             .after = card(unplugged, speaker, unplugged),
             .reason = RouteChangeReason::oldDeviceUnavailable,
             .previous = "analog-output-lineout"},
             Case{.label = "the user picks the speaker, headphones still in",
             .before = card(plugged, headphones),
             .after = card(plugged, speaker),
             .reason = std::nullopt,
             .previous = {}},
             Case{.label = "headphones already out, read again",
             .before = card(unplugged, headphones),
             .after = card(unplugged, headphones),
             .reason = std::nullopt,
             .previous = {}},
             Case{.label = "the speaker was playing when the headphones went",
             .before = card(plugged, speaker),
             .after = card(unplugged, speaker),
             .reason = std::nullopt,
             .previous = {}},
             Case{.label = "headphones plugged in, the server moves to them",
             .before = card(unplugged, speaker),
             .after = card(plugged, headphones),
             .reason = RouteChangeReason::newDeviceAvailable,
             .previous = {}},
             Case{.label = "headphones plugged back into the selected jack",
             .before = card(unplugged, headphones),
             .after = card(plugged, headphones),
             .reason = RouteChangeReason::newDeviceAvailable,
             .previous = {}},
             Case{.label = "another sink became the default",
             .before = card(plugged, headphones),
             .after = otherSink,
             .reason = std::nullopt,
             .previous = {}},
             Case{.label = "a sink without ports",
             .before = noPorts,
             .after = noPorts,
             .reason = std::nullopt,
             .previous = {}},
             Case{.label = "nothing changed",
             .before = card(plugged, headphones),
             .after = card(plugged, headphones),
             .reason = std::nullopt,
             .previous = {}},
         }) {
        SCOPED_TRACE(c.label);
        const auto change = routeChangeBetween(c.before, c.after);
        // A missing change and one without a reason are treated alike.
        EXPECT_EQ(change ? change->reason : std::nullopt, c.reason);
        // Only a lost output has to name what was playing before; for a new device the previous
        // outputs are not checked.
        if (c.reason == RouteChangeReason::oldDeviceUnavailable) {
            ASSERT_TRUE(change->previousOutputs.has_value());
            // Exactly the port that was active is listed, not every port of the card. With the
            // line out pulled, the speaker and the headphones must not appear.
            ASSERT_EQ(change->previousOutputs->size(), 1U);
            EXPECT_EQ(change->previousOutputs->front().name, c.previous);
            EXPECT_TRUE(hasExternalOutput(*change->previousOutputs));
        }
    }
}

// Both "headphones" and "headset" count as headphones, and a number after "hdmi-output" does not
// matter. A line out is external, the type the line-out case above needs for its unplugging to
// count as a lost external output.
TEST(SinkPortStateTest, portsWithoutATypeAreKnownByName) {
    EXPECT_EQ(portTypeFromName("analog-output-headphones"), AudioPortType::headphones);
    EXPECT_EQ(portTypeFromName("analog-output-headset"), AudioPortType::headphones);
    EXPECT_EQ(portTypeFromName("analog-output-speaker"), AudioPortType::builtInSpeaker);
    EXPECT_EQ(portTypeFromName("hdmi-output-0"), AudioPortType::hdmi);
    EXPECT_EQ(portTypeFromName("analog-output-lineout"), AudioPortType::external);
}

} // namespace
