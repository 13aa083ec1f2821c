#pragma once

#include "core/services/Analytics.h"

#include <chrono>
#include <string_view>

namespace vorn {

/// How the product-analytics client is started. Options that are not listed keep the
/// client's defaults (no instance name, tracking not opted out, no unique distinct
/// identifier, no initial super properties, the default server, no compression).
struct ProductAnalyticsOptions {
    bool trackAutomaticEvents = true;
    std::chrono::milliseconds flushInterval = std::chrono::seconds(60);
};

/// The product-analytics client as the launch starts it: `Analytics` plus its start and
/// its flush. Any thread.
class ProductAnalytics : public Analytics {
public:
    /// Starts the client with the project `token` (may be empty in builds without one).
    virtual void initialize(std::string_view token, const ProductAnalyticsOptions& options) = 0;
    /// Writes out every event kept so far (called when the process leaves).
    virtual void flush() = 0;
};

} // namespace vorn
