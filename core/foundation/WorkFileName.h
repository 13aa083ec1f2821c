#pragma once

#include <optional>
#include <string_view>

namespace vorn {

/// Whether `name` is one of the application's own work files, which nobody but the writer
/// should see or touch: a file being written beside its destination (`temporarySibling`:
/// ".NAME.partial-PID-N"), or an upload being received (".vorn-upload-HEX.part"). Any thread.
[[nodiscard]] bool isWorkFileName(std::string_view name);

/// The id of the process that writes the work file `name` when its name says
/// (".NAME.partial-PID-N"); none for an upload's file and for every other name. Any thread.
[[nodiscard]] std::optional<long> workFileWriter(std::string_view name);

} // namespace vorn
