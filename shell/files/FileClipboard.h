#pragma once

#include <filesystem>
#include <vector>

class QMimeData;

namespace vorn::shell {

/// Items as other applications take files: their URLs, and the form file managers paste
/// ("x-special/gnome-copied-files"). The caller owns the result. GUI thread.
[[nodiscard]] QMimeData* fileMimeData(const std::vector<std::filesystem::path>& items);

} // namespace vorn::shell
