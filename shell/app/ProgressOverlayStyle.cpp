/*
 * Holds one process-wide default in a function-local static; it is light until the setter is first
 * called.
 */
#include "shell/app/ProgressOverlayStyle.h"

namespace vorn::shell {
namespace {

ProgressOverlayStyle& defaultStyle() {
    static ProgressOverlayStyle style = ProgressOverlayStyle::light;
    return style;
}

} // namespace

void setDefaultProgressOverlayStyle(ProgressOverlayStyle style) {
    defaultStyle() = style;
}

ProgressOverlayStyle defaultProgressOverlayStyle() {
    return defaultStyle();
}

} // namespace vorn::shell
