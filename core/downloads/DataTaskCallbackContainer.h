#pragma once

#include "core/net/URLSession.h"

#include <functional>
#include <map>
#include <optional>

namespace vorn {

/// The delegate of the default session: every data transfer there is a headers-only
/// probe. Each response is answered with "cancel" at once (no body is read), and each
/// registered callback is called exactly once: with the response, or, when none came,
/// with the error. Main queue (the default session delivers there).
class DataTaskCallbackContainer final : public net::URLSessionDelegate {
public:
    using ResponseCallback =
        std::function<void(const std::optional<net::HTTPURLResponse>& response, const std::optional<net::URLError>&)>;
    using AuthCallback = std::function<void()>;

    /// Stores both callbacks for `identifier`, replacing an earlier pair.
    void registerCallbacks(net::TaskIdentifier identifier, ResponseCallback onResponse, AuthCallback onAuth);

    void didReceiveResponse(net::URLSession& session, net::URLSessionDataTask& task,
                            const net::HTTPURLResponse& response,
                            std::function<void(net::ResponseDisposition)> completion) override;
    void didComplete(net::URLSession& session, net::URLSessionTask& task,
                     const std::optional<net::URLError>& error) override;

private:
    std::optional<ResponseCallback> take(net::TaskIdentifier identifier);

    std::map<net::TaskIdentifier, ResponseCallback> m_callbacks;
    std::map<net::TaskIdentifier, AuthCallback> m_authCallbacks;
};

} // namespace vorn
