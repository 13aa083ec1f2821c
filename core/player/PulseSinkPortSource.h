#pragma once

#include "core/player/SinkPortSource.h"

#include <memory>
#include <optional>
#include <string>

struct pa_sink_info;

namespace vorn {

struct PulseSinkPortSourceOptions {
    /// The sound server to ask ("unix:/path/native"); the desktop's own when empty.
    std::optional<std::string> server;
};

/// Reads the default output's ports from the desktop's sound server and again whenever
/// a sink or the server's default changes, on a thread of its own. It never starts a
/// server and never waits for one: without a server it logs one line and stays quiet;
/// when the server goes away it reports that once and stops.
class PulseSinkPortSource final : public SinkPortSource {
public:
    explicit PulseSinkPortSource(PulseSinkPortSourceOptions options = {});
    ~PulseSinkPortSource() override;
    PulseSinkPortSource(const PulseSinkPortSource&) = delete;
    PulseSinkPortSource& operator=(const PulseSinkPortSource&) = delete;

    void start(Handler handler) override;

    struct Connection;

private:
    std::unique_ptr<Connection> m_connection;
};

/// One reading as the server describes a sink.
[[nodiscard]] SinkPortState sinkPortStateOf(const pa_sink_info& sink);

} // namespace vorn
