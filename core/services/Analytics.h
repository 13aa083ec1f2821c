#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace vorn {

/// The product-analytics client: named events with properties, and super properties
/// that go with every later event. Nothing goes to the network: the installed client
/// writes events locally. Any thread.
class Analytics {
public:
    virtual ~Analytics() = default;

    /// Sends `event` ("Download Started") with `properties` (a JSON object; may be empty).
    virtual void track(std::string_view event, const nlohmann::json& properties = nlohmann::json::object()) = 0;
    /// Adds or replaces properties sent with every later event.
    virtual void registerSuperProperties(const nlohmann::json& properties) = 0;

    /// The installed client; until one is installed, a client that keeps nothing.
    [[nodiscard]] static std::shared_ptr<Analytics> shared();
    static void install(std::shared_ptr<Analytics> client);
};

} // namespace vorn
