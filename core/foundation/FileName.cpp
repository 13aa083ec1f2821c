#include "core/foundation/FileName.h"

namespace vorn::FileName {

std::string_view extension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    return name.substr(dot + 1);
}

std::string_view deletingExtension(std::string_view name) {
    const auto suffix = extension(name);
    if (suffix.empty()) {
        return name;
    }
    return name.substr(0, name.size() - suffix.size() - 1);
}

} // namespace vorn::FileName
