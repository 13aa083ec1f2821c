/*
 * Reads a whole file into a string through its stream buffer, byte for byte in binary mode; an
 * empty file gives an empty string, not none.
 */
#include "core/foundation/FileContents.h"

#include <fstream>
#include <sstream>

namespace vorn {

std::optional<std::string> readFileContents(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        return std::nullopt;
    }
    std::stringstream text;
    text << input.rdbuf();
    if (input.bad()) {
        return std::nullopt;
    }
    return text.str();
}

} // namespace vorn
