/*
 * Raises the process's soft descriptor limit towards the ceiling and reports the limit in force,
 * or zero when it cannot be read.
 */
#include "core/foundation/OpenFileLimit.h"

#include <algorithm>

#include <sys/resource.h>

namespace vorn {

std::uint64_t raiseOpenFileLimit(std::uint64_t ceiling) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    // With a hard limit of 4,096 and the default ceiling, 4,096 is wanted.
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, static_cast<rlim_t>(ceiling));
    if (wanted > limit.rlim_cur) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            return wanted;
        }
    }
    return limit.rlim_cur;
}

} // namespace vorn
