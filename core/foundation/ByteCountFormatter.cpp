/*
 * Turns a byte count into short text using integer arithmetic only, so no floating-point error can
 * tip the rounding. fileString picks the first unit whose rounded value stays below 1,000, and
 * withDecimals places the point.
 */
#include "core/foundation/ByteCountFormatter.h"

#include <array>
#include <string_view>

namespace vorn::ByteCountFormatter {
namespace {

struct Unit {
    std::string_view name;
    int decimals;
};

constexpr std::array<Unit, 6> UNITS = {{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

constexpr std::uint64_t powerOfTen(int exponent) {
    std::uint64_t value = 1;
    for (int i = 0; i < exponent; ++i) {
        value *= 10;
    }
    return value;
}

// `scaled` is the value in units of 10^-decimals; trailing zeros of the decimals are dropped.
std::string withDecimals(std::uint64_t scaled, int decimals) {
    const std::uint64_t divisor = powerOfTen(decimals);
    std::string text = std::to_string(scaled / divisor);
    std::uint64_t fraction = scaled % divisor;
    int digits = decimals;
    while (digits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    if (digits > 0) {
        std::string decimalsText = std::to_string(fraction);
        text += '.';
        // Puts back the zeros that a number loses at its front: 105 with two decimals leaves the
        // fraction 5, and one zero makes it "1.05".
        text.append(static_cast<std::size_t>(digits) - decimalsText.size(), '0');
        text += decimalsText;
    }
    return text;
}

} // namespace

std::string fileString(std::int64_t bytes) {
    // The magnitude as unsigned, so that the smallest int64 has one too.
    const std::uint64_t magnitude =
        bytes < 0 ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
    const std::string sign = bytes < 0 ? "-" : "";
    if (magnitude < 1000) {
        return sign + std::to_string(magnitude) + (magnitude == 1 ? " byte" : " bytes");
    }
    for (std::size_t index = 0; index < UNITS.size(); ++index) {
        const Unit& unit = UNITS[index];
        // The step is the size of the last decimal shown. For MB it is 100,000, so 1,250,000 gives
        // 12 with 50,000 left over, rounds to 13 and reads "1.3 MB".
        const std::uint64_t step = powerOfTen(3 * static_cast<int>(index + 1) - unit.decimals);
        const std::uint64_t remainder = magnitude % step;
        const std::uint64_t scaled = magnitude / step + (remainder * 2 >= step ? 1 : 0);
        const bool last = index + 1 == UNITS.size();
        // The test comes after rounding: 999,950,000 rounds to 10,000 tenths of a MB, moves on and
        // reads "1 GB".
        if (!last && scaled >= 1000 * powerOfTen(unit.decimals)) {
            continue;
        }
        return sign + withDecimals(scaled, unit.decimals) + " " + std::string(unit.name);
    }
    return {}; // not reached: the last unit always answers
}

} // namespace vorn::ByteCountFormatter
