#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace vorn {

/// How long the file-sharing server waits for its clients, how many it serves at once and
/// how much room its uploads leave on the disk. A plain value; any thread.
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
    /// What uploads leave free on the disk of the shared folder, for the downloads and
    /// everything else that writes there: an upload whose length would take it is refused
    /// before its body is read, and one that reaches it while it is written is stopped.
    std::uint64_t reserveBytes = std::uint64_t{64} << 20;
    /// Free bytes on the disk that holds a folder; unset means what the disk says.
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> freeBytes{};
};

} // namespace vorn
