#pragma once

#include <array>
#include <string>

namespace vorn {

/// The rates the player screen offers, in the order of its menu.
inline constexpr std::array<float, 5> PLAYBACK_RATES{0.5F, 1.0F, 1.25F, 1.5F, 2.0F};

/// A rate as its button and menu show it: the shortest decimal form with at least one
/// fractional digit, then "x" (0.5x, 1.0x, 1.25x, 2.0x). Any thread.
[[nodiscard]] std::string playbackRateTitle(float rate);

} // namespace vorn
