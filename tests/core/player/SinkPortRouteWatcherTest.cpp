/*
 * Drives a SinkPortRouteWatcher with scripted readings and checks the route changes that reach an
 * observer of the RouteChangeCenter. The watcher owns the source, so the test gets hold of the
 * installed handler through a pointer the source fills in on start, and then calls it directly in
 * place of a sound server.
 */
#include "core/player/RouteChangeCenter.h"
#include "core/player/SinkPortRouteWatcher.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

/// Hands the watcher readings when the test says so.
class ScriptedSinkPortSource final : public SinkPortSource {
public:
    // Keeps a reference to the test's own pointer, so that start and the destructor can change
    // what the test sees after the source has moved into the watcher.
    explicit ScriptedSinkPortSource(Handler*& handler) : m_handler(handler) {}
    // The pointer leads into this object, so it is cleared before that handler goes away.
    ~ScriptedSinkPortSource() override { m_handler = nullptr; }
    void start(Handler handler) override {
        m_own = std::move(handler);
        m_handler = &m_own;
    }

private:
    Handler*& m_handler;
    Handler m_own;
};

SinkPortState jack(PortAvailability headphones, const std::string& active) {
    return {
        .sink = "analog-stereo",
        .ports = {{.name = "speaker", .type = AudioPortType::builtInSpeaker, .availability = PortAvailability::unknown},
                  {.name = "headphones", .type = AudioPortType::headphones, .availability = headphones}},
        .activePort = active};
}

TEST(SinkPortRouteWatcherTest, postsWhatEachReadingChangesSinceTheLastOne) {
    const auto in = jack(PortAvailability::available, "headphones");
    const auto out = jack(PortAvailability::unavailable, "speaker");
    struct Case {
        std::string label;
        std::vector<std::optional<SinkPortState>> readings;
        std::vector<unsigned> posted;
    };
    // An empty reading also drops the state to compare with. Going from `in` straight to `out`
    // posts a change, but with the server gone in between `out` is a first reading again and posts
    // nothing.
    for (const auto& c : {
             Case{.label = "the first reading is only a start", .readings = {out}, .posted = {}},
             Case{.label = "pulled", .readings = {in, out}, .posted = {RouteChangeReason::oldDeviceUnavailable}},
             Case{.label = "pulled and plugged back",
             .readings = {in, out, in},
             .posted = {RouteChangeReason::oldDeviceUnavailable, RouteChangeReason::newDeviceAvailable}},
             Case{.label = "the same reading again", .readings = {in, in, in}, .posted = {}},
             Case{.label = "the server went away in between", .readings = {in, std::nullopt, out}, .posted = {}},
         }) {
        SCOPED_TRACE(c.label);
        RouteChangeCenter center;
        std::vector<RouteChange> changes;
        center.addObserver([&](const RouteChange& change) { changes.push_back(change); });
        SinkPortSource::Handler* handler = nullptr;
        SinkPortRouteWatcher watcher(center, std::make_unique<ScriptedSinkPortSource>(handler));
        // The watcher must start its source while it is constructed; otherwise there is no handler
        // to call.
        ASSERT_NE(handler, nullptr);
        for (const auto& reading : c.readings) {
            (*handler)(reading);
        }
        // Collected right after the loop without any waiting, so a change has to reach the
        // observer before the handler returns.
        std::vector<unsigned> reasons;
        for (const auto& change : changes) {
            // A change without a reason appears as 0 and fails the comparison instead of going
            // unnoticed.
            reasons.push_back(change.reason.value_or(0));
        }
        EXPECT_EQ(reasons, c.posted);
        if (!changes.empty() && changes.front().reason == RouteChangeReason::oldDeviceUnavailable) {
            ASSERT_TRUE(changes.front().previousOutputs.has_value());
            EXPECT_EQ(changes.front().previousOutputs->front().portType, AudioPortType::headphones);
        }
    }
}

} // namespace
