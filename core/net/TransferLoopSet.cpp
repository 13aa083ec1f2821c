/*
 * Spreads transfers over several loops by counting: the constructor creates the loops with a count
 * for each at the same index, `assign` raises the lowest count, and `release` lowers it again.
 */
#include "core/net/TransferLoopSet.h"

#include <algorithm>

namespace vorn::net {

TransferLoopSet::TransferLoopSet(const std::string& name, std::size_t threads, long maxConnectionsPerHost) {
    const long perHost = std::max(1L, maxConnectionsPerHost);
    // No more loops than connections, so no share is zero: 4 threads with a limit of 3 give 3
    // loops.
    const auto count = static_cast<std::size_t>(std::clamp<long>(static_cast<long>(threads), 1, perHost));
    const long share = perHost / static_cast<long>(count);
    const long rest = perHost % static_cast<long>(count);
    for (std::size_t index = 0; index < count; ++index) {
        // A limit of 6 over 4 loops gives 2, 2, 1, 1.
        const long limit = share + (static_cast<long>(index) < rest ? 1 : 0);
        const auto loopName = count == 1 ? name : name + "-" + std::to_string(index);
        m_loops.push_back(std::make_unique<TransferLoop>(loopName, limit));
    }
    m_assigned.assign(count, 0);
}

std::size_t TransferLoopSet::assign() {
    std::lock_guard lock(m_mutex);
    const auto fewest = std::min_element(m_assigned.begin(), m_assigned.end());
    ++*fewest;
    return static_cast<std::size_t>(fewest - m_assigned.begin());
}

void TransferLoopSet::release(std::size_t index) {
    std::lock_guard lock(m_mutex);
    // The count is unsigned, so lowering it at zero would wrap and `assign` would avoid this loop.
    if (index < m_assigned.size() && m_assigned[index] > 0) {
        --m_assigned[index];
    }
}

void TransferLoopSet::stop() {
    for (const auto& loop : m_loops) {
        loop->stop();
    }
}

} // namespace vorn::net
