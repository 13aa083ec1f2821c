#pragma once

#include "core/net/EventChannel.h"
#include "core/net/TaskIdentifierStore.h"
#include "core/net/TransferLoopSet.h"
#include "core/net/URLSession.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vorn::net {

/// What a session's tasks share with it: the configuration, the network threads, the
/// channel to the delegate and the folder for body files. Immutable after creation, apart
/// from the thread-safe parts it holds; any thread.
struct SessionCore {
    URLSessionConfiguration configuration;
    std::filesystem::path temporaryDirectory;
    /// Distinguishes this session's body files from those of other sessions and names the
    /// process that owns them (see TransferFiles.h).
    std::string fileToken;
    std::unique_ptr<TransferLoopSet> loops;
    std::shared_ptr<EventChannel> events;
    TaskIdentifierStore identifiers;

    SessionCore(URLSessionConfiguration config, std::filesystem::path temporary, std::string token,
                std::shared_ptr<EventChannel> channel, std::filesystem::path stateDirectory)
        : configuration(std::move(config)), temporaryDirectory(std::move(temporary)), fileToken(std::move(token)),
          events(std::move(channel)), identifiers(std::move(stateDirectory)) {}
};

} // namespace vorn::net
