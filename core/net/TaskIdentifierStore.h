#pragma once

#include "core/net/URLSession.h"

#include <filesystem>
#include <mutex>

namespace vorn::net {

/// Hands out transfer identifiers that never repeat, also across runs of the program: a
/// counter file in a state folder reserves blocks of identifiers (one file write per block,
/// not per transfer; sessions and processes sharing the folder get disjoint blocks).
/// Any thread.
class TaskIdentifierStore {
public:
    explicit TaskIdentifierStore(std::filesystem::path directory);

    /// The next identifier; never 0.
    [[nodiscard]] TaskIdentifier next();

    static constexpr TaskIdentifier BLOCK_SIZE = 256;

private:
    void reserveBlock();

    std::filesystem::path m_directory;
    std::mutex m_mutex;
    TaskIdentifier m_next = 0;
    TaskIdentifier m_end = 0;
};

} // namespace vorn::net
