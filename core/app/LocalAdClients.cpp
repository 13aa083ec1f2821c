/*
 * Answers consent and ad requests locally: consent completions get no value, each load gets a null
 * ad and "No fill", and only the start is logged.
 */
#include "core/app/LocalAdClients.h"

#include "core/foundation/Queue.h"

namespace vorn {

void LocalConsentClient::requestInfoUpdate(Completion completion) {
    // Posted rather than called, so the completion does not run inside this call, and the client
    // need not live until then.
    Queue::main()->async([completion = std::move(completion)] { completion(std::nullopt); });
}

void LocalConsentClient::loadAndPresentFormIfRequired(Completion completion) {
    Queue::main()->async([completion = std::move(completion)] { completion(std::nullopt); });
}

LocalAdClient::LocalAdClient(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}

void LocalAdClient::start() {
    m_log->write({{"client", "ads"}, {"event", "start"}});
}

void LocalAdClient::load(const std::string&, LoadCompletion completion) {
    Queue::main()->async([completion = std::move(completion)] { completion(nullptr, std::string("No fill")); });
}

} // namespace vorn
