#pragma once

#include "core/player/SinkPortState.h"

#include <functional>
#include <optional>

namespace vorn {

/// Where the default output's ports are read: the sound server in the program, a script
/// in tests.
class SinkPortSource {
public:
    /// Called on the source's own thread, one call at a time: with every new reading, and
    /// with none when the server went away (or never answered).
    using Handler = std::function<void(const std::optional<SinkPortState>&)>;

    virtual ~SinkPortSource() = default;
    /// Starts reading and returns at once; never waits for the server. The handler is not
    /// called once the source is destroyed.
    virtual void start(Handler handler) = 0;
};

} // namespace vorn
