#pragma once

namespace vorn::shell {

/// The look of the modal progress overlay that long file operations show.
enum class ProgressOverlayStyle { dark, light };

/// The style an overlay takes when it is not given one; dark from launch on. GUI thread.
void setDefaultProgressOverlayStyle(ProgressOverlayStyle style);
[[nodiscard]] ProgressOverlayStyle defaultProgressOverlayStyle();

} // namespace vorn::shell
