#pragma once

#include <cstdint>

namespace vorn {

/// Each running part holds a connection and a piece file, so a few dozen downloads of
/// twelve parts need more descriptors than the soft limit a desktop session usually
/// starts programs with (1,024); past it, connections, files and the network loops'
/// wake-ups fail. Raises the process's soft limit on open files to its hard limit, at
/// most `ceiling`, and never lowers it. Returns the soft limit in force afterwards.
/// Call once at start, before threads open files.
std::uint64_t raiseOpenFileLimit(std::uint64_t ceiling = 65'536);

} // namespace vorn
