#include "core/player/PlaybackRate.h"

#include <charconv>

namespace vorn {

std::string playbackRateTitle(float rate) {
    char text[32];
    // The shortest form that reads back as the same float.
    const auto [end, error] = std::to_chars(text, text + sizeof text, rate);
    std::string title = error == std::errc() ? std::string(text, end) : std::string("1");
    if (title.find_first_of(".e") == std::string::npos) {
        title += ".0";
    }
    return title + "x";
}

} // namespace vorn
