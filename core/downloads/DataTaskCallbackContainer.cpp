/*
 * Delivers the outcome of each registered data task to its callback once. Callbacks are stored by
 * task identifier; whichever comes first, the response or the completion, takes the callback out
 * and calls it. Later events for that task then find nothing.
 */
#include "core/downloads/DataTaskCallbackContainer.h"

namespace vorn {

void DataTaskCallbackContainer::registerCallbacks(net::TaskIdentifier identifier, ResponseCallback onResponse,
                                                  AuthCallback onAuth) {
    m_callbacks[identifier] = std::move(onResponse);
    m_authCallbacks[identifier] = std::move(onAuth);
}

// Removes both callbacks of the task, so a second call for the same identifier returns none. The
// auth callback is dropped without being called.
std::optional<DataTaskCallbackContainer::ResponseCallback>
DataTaskCallbackContainer::take(net::TaskIdentifier identifier) {
    const auto found = m_callbacks.find(identifier);
    if (found == m_callbacks.end()) {
        return std::nullopt;
    }
    auto callback = std::move(found->second);
    m_callbacks.erase(found);
    m_authCallbacks.erase(identifier);
    return callback;
}

void DataTaskCallbackContainer::didReceiveResponse(net::URLSession&, net::URLSessionDataTask& task,
                                                   const net::HTTPURLResponse& response,
                                                   std::function<void(net::ResponseDisposition)> completion) {
    // The transfer is answered even when no callback is registered for the task.
    completion(net::ResponseDisposition::cancel);
    // Taken out before the call, so that a callback that registers again is kept.
    if (auto callback = take(task.taskIdentifier())) {
        (*callback)(response, std::nullopt);
    }
}

void DataTaskCallbackContainer::didComplete(net::URLSession&, net::URLSessionTask& task,
                                            const std::optional<net::URLError>& error) {
    // After a delivered response nothing is left to take, so the completion that ends the
    // cancelled task is not reported as an error.
    if (auto callback = take(task.taskIdentifier())) {
        (*callback)(std::nullopt, error);
    }
}

} // namespace vorn
