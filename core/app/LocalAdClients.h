#pragma once

#include "core/app/AdClients.h"
#include "core/app/EventLog.h"

#include <memory>

namespace vorn {

/// Consent that needs no form: ads may be requested, and every completion arrives on the
/// next turn of the main queue without an error. No consent service exists here.
class LocalConsentClient final : public ConsentClient {
public:
    void requestInfoUpdate(Completion completion) override;
    [[nodiscard]] bool canRequestAds() const override { return true; }
    void loadAndPresentFormIfRequired(Completion completion) override;
};

/// An ad client without a network: starting it records {"client":"ads","event":"start"}
/// in the event log, and every load ends on the next turn of the main queue with no
/// fill, so nobody ever sees an ad. Main queue.
class LocalAdClient final : public AdClient {
public:
    explicit LocalAdClient(std::shared_ptr<EventLog> log);
    void start() override;
    void load(const std::string& adUnit, LoadCompletion completion) override;

private:
    std::shared_ptr<EventLog> m_log;
};

} // namespace vorn
