#pragma once

#include "core/net/TransferLoop.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::net {

/// The network threads of one session: a few transfer loops, each its own thread and
/// libcurl multi handle, so that the parts of a download are received and written on
/// several CPUs. A transfer is given one loop and keeps it for its whole life, so its
/// events keep their order. The per-host connection limit is split between the loops
/// (their shares add up to the limit, and no loop gets a share of zero, which is why a
/// limit below the number of threads means fewer threads): together they never open more
/// connections to one host than the limit. Any thread.
class TransferLoopSet {
public:
    /// `threads` loops at most, named `name` with their number; at least one.
    TransferLoopSet(const std::string& name, std::size_t threads, long maxConnectionsPerHost);
    TransferLoopSet(const TransferLoopSet&) = delete;
    TransferLoopSet& operator=(const TransferLoopSet&) = delete;

    [[nodiscard]] std::size_t size() const { return m_loops.size(); }
    [[nodiscard]] TransferLoop& at(std::size_t index) const { return *m_loops[index]; }

    /// The loop for a new transfer: the one with the fewest transfers that were assigned
    /// and not released yet (the first such one on a tie). Pair with `release`.
    [[nodiscard]] std::size_t assign();
    void release(std::size_t index);

    /// Stops every loop (see `TransferLoop::stop`).
    void stop();

private:
    std::vector<std::unique_ptr<TransferLoop>> m_loops;
    std::mutex m_mutex; // guards m_assigned
    std::vector<std::size_t> m_assigned;
};

} // namespace vorn::net
