#pragma once

#include <chrono>
#include <cstddef>

namespace vorn {

/// How long the file-sharing server waits for its clients and how many it serves at once.
/// A plain value; any thread.
struct ShareServerLimits {
    /// How long a request may go without a byte arriving.
    std::chrono::seconds read{30};
    /// How long an answer may go without the client taking a byte.
    std::chrono::seconds write{30};
    /// How long a new connection may wait for the first byte of its first request.
    std::chrono::seconds firstByte{10};
    /// How long a connection may wait idle for its next request.
    std::chrono::seconds keepAlive{5};
    /// How long a request line and its headers may take from their first byte, however
    /// steadily the bytes trickle in.
    std::chrono::seconds head{30};
    /// Connections served at once, in all; one more is closed at once, never queued. The
    /// download engine shares the process's descriptors.
    std::size_t connections = 64;
    /// Connections served at once for one client address (a browser opens six).
    std::size_t connectionsPerAddress = 16;
};

} // namespace vorn
