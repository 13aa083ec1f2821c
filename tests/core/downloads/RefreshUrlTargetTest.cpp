/*
 * Feeds texts to applyRefreshedUrl and checks which outcome follows: refusal, a change at once, or
 * a change once an alert is answered. The fixture's target supplies the callbacks, so an accepted
 * address lands in changedTo, while events and alerts collect in the engine harness. These records
 * grow throughout a test, so checks after a second call must look at the tail or the last element.
 */
#include "core/downloads/RefreshUrlTarget.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

using Events = std::vector<std::pair<std::string, std::string>>;

class RefreshUrlTargetTest : public testing::Test {
protected:
    // The callbacks capture the fixture, so a target must not outlive it. screenAlive is read when
    // screenExists is called, not when the target is built.
    RefreshUrlTarget target() {
        RefreshUrlTarget value;
        value.currentFileName = "file.zip";
        value.changeUrl = [this](const std::string& url) { changedTo.push_back(url); };
        value.screenExists = [this] { return screenAlive; };
        return value;
    }

    // Keeps just the name and host of an event, with an empty host where the property is absent,
    // so comparisons ignore other properties.
    [[nodiscard]] Events events() const {
        Events result;
        for (const auto& event : engine.analytics->events()) {
            result.emplace_back(event.name, event.properties.value("host", ""));
        }
        return result;
    }
    [[nodiscard]] std::vector<std::string> alertTitles() const {
        std::vector<std::string> titles;
        for (const auto& alert : engine.alerts->alerts()) {
            titles.push_back(alert.title);
        }
        return titles;
    }

    test::EngineHarness engine{test::EngineHarness::Options{true}};
    std::vector<std::string> changedTo;
    bool screenAlive = true;
};

TEST_F(RefreshUrlTargetTest, RejectedTextsShowTheirAlertAndLeaveTheUrl) {
    struct Case {
        std::string text;
        Events events;
        std::string alertTitle; // empty: no alert
    };
    // Empty text is ignored without event or alert. An address with a host but no file name still
    // reports that host, shortened from cdn.example.com to example.com, before its Error alert.
    // The restricted site sends two events, in this order.
    const std::vector<Case> table = {
        {"", {}, ""},
        {"not a url", {{"URL Refreshed", "invalid"}}, "Error"},
        {"files.example.com/a file.zip", {{"URL Refreshed", "invalid"}}, "Error"},
        {"ftp://files.example.com/file.zip", {{"URL Refreshed", "invalid"}}, "Error"},
        {"file:///tmp/file.zip", {{"URL Refreshed", "invalid"}}, "Error"},
        {"mailto:someone@example.com", {{"URL Refreshed", "invalid"}}, "Error"},
        {"javascript:alert(1)", {{"URL Refreshed", "invalid"}}, "Error"},
        {"https://cdn.example.com", {{"URL Refreshed", "example.com"}}, "Error"},
        {"https://cdn.example.com/", {{"URL Refreshed", "example.com"}}, "Error"},
        {"https://cdn.example.com//", {{"URL Refreshed", "example.com"}}, "Error"},
        {"https://www.youtube.com/file.zip",
         {{"URL Refreshed", "youtube.com"}, {"Added Restricted Content", "youtube.com"}},
         "Cannot Download"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.text);
        // Earlier rows stay in the recorders, so each row compares what was added after these
        // counts: the third row starts with one event already stored and checks from index 1.
        const std::size_t eventsBefore = events().size();
        const std::size_t alertsBefore = alertTitles().size();
        applyRefreshedUrl(row.text, target());
        // Both iterators below must come from one vector, and each events() call builds a new one.
        const Events all = events();
        EXPECT_EQ(Events(all.begin() + static_cast<std::ptrdiff_t>(eventsBefore), all.end()), row.events);
        const auto titles = alertTitles();
        EXPECT_EQ(std::vector<std::string>(titles.begin() + static_cast<std::ptrdiff_t>(alertsBefore), titles.end()),
                  row.alertTitle.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.alertTitle});
        EXPECT_TRUE(changedTo.empty());
    }
}

TEST_F(RefreshUrlTargetTest, AlertsAreSkippedOnceTheScreenIsGoneButEventsAreStillSent) {
    screenAlive = false;
    applyRefreshedUrl("nonsense text", target());
    applyRefreshedUrl("https://youtu.be/file.zip", target());
    EXPECT_TRUE(engine.alerts->alerts().empty());
    // The refused site still sends both of its events, in order, with no screen to show an alert
    // on.
    EXPECT_EQ(events(), (Events{{"URL Refreshed", "invalid"},
                                {"URL Refreshed", "youtu.be"},
                                {"Added Restricted Content", "youtu.be"}}));
}

TEST_F(RefreshUrlTargetTest, SameFileNameChangesTheUrlAtOnceWithHttpPutInFrontOfABareHost) {
    applyRefreshedUrl("mirror.example.org/downloads/file.zip", target());
    EXPECT_EQ(changedTo, (std::vector<std::string>{"http://mirror.example.org/downloads/file.zip"}));
    EXPECT_EQ(events(), (Events{{"URL Refreshed", "example.org"}}));
    EXPECT_TRUE(engine.alerts->alerts().empty());

    // The query is not part of the compared name: file.zip?token=1 still matches file.zip, and the
    // address is passed on with its query intact.
    applyRefreshedUrl("https://other.example.net/file.zip?token=1", target());
    EXPECT_EQ(changedTo.back(), "https://other.example.net/file.zip?token=1");

    // The colon before the port must not make the host look like a scheme.
    applyRefreshedUrl("mirror.example.org:8080/file.zip", target());
    EXPECT_EQ(changedTo.back(), "http://mirror.example.org:8080/file.zip");
}

TEST_F(RefreshUrlTargetTest, ADifferentFileNameAsksFirstAndOnlyRefreshChangesTheUrl) {
    applyRefreshedUrl("https://example.com/other.zip", target());
    EXPECT_TRUE(changedTo.empty());
    const auto alerts = engine.alerts->alerts();
    ASSERT_EQ(alerts.size(), 1U);
    EXPECT_TRUE(alerts[0].title.empty());
    EXPECT_EQ(alerts[0].message, "File name does not match the original file. Are you sure you want to use this URL?");
    // The same recorded alert is answered twice: Cancel must leave changedTo empty, and Refresh
    // then delivers the address.
    engine.alerts->answerLast("Cancel");
    EXPECT_TRUE(changedTo.empty());
    engine.alerts->answerLast("Refresh");
    EXPECT_EQ(changedTo, (std::vector<std::string>{"https://example.com/other.zip"}));
}

} // namespace
} // namespace vorn
