#include "core/downloads/RefreshUrlTarget.h"

#include "tests/core/downloads/RecordingClients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn {
namespace {

class RefreshUrlTargetTest : public testing::Test {
protected:
    RefreshUrlTarget target() {
        RefreshUrlTarget value;
        value.currentFileName = "file.zip";
        value.changeUrl = [this](const std::string& url) { changedTo.push_back(url); };
        value.screenExists = [this] { return screenAlive; };
        value.showInvalidUrlAlert = [this] { shown.emplace_back("invalid"); };
        value.showRestrictedContentAlert = [this] { shown.emplace_back("restricted"); };
        value.isRestrictedHost = [](std::string_view host) { return host.ends_with("restricted.test"); };
        return value;
    }

    [[nodiscard]] std::vector<std::pair<std::string, std::string>> events() const {
        std::vector<std::pair<std::string, std::string>> result;
        for (const auto& [name, properties] : clients.analytics->events) {
            result.emplace_back(name, properties.value("host", ""));
        }
        return result;
    }

    test::RecordingClients clients;
    std::vector<std::string> changedTo;
    std::vector<std::string> shown;
    bool screenAlive = true;
};

using Events = std::vector<std::pair<std::string, std::string>>;

TEST_F(RefreshUrlTargetTest, RejectedTextsShowTheirAlertAndLeaveTheUrl) {
    struct Case {
        std::string text;
        Events events;
        std::string alert;
    };
    const std::vector<Case> table = {
        {"", {}, ""},
        {"not a url", {{"URL Refreshed", "invalid"}}, "invalid"},
        {"files.example.com/a file.zip", {{"URL Refreshed", "invalid"}}, "invalid"},
        {"https://cdn.example.com", {{"URL Refreshed", "example.com"}}, "invalid"},
        {"https://cdn.example.com/", {{"URL Refreshed", "example.com"}}, "invalid"},
        {"https://cdn.example.com//", {{"URL Refreshed", "example.com"}}, "invalid"},
        {"https://media.restricted.test/file.zip",
         {{"URL Refreshed", "restricted.test"}, {"Added Restricted Content", "restricted.test"}},
         "restricted"},
    };
    for (const Case& row : table) {
        SCOPED_TRACE(row.text);
        clients.analytics->events.clear();
        shown.clear();
        applyRefreshedUrl(row.text, target());
        EXPECT_EQ(events(), row.events);
        EXPECT_EQ(shown, row.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.alert});
        EXPECT_TRUE(clients.presenter->alerts.empty());
        EXPECT_TRUE(changedTo.empty());
    }
}

TEST_F(RefreshUrlTargetTest, AlertsAreSkippedOnceTheScreenIsGoneButEventsAreStillSent) {
    screenAlive = false;
    applyRefreshedUrl("nonsense text", target());
    applyRefreshedUrl("https://restricted.test/file.zip", target());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(events().size(), 3U);
}

TEST_F(RefreshUrlTargetTest, SameFileNameChangesTheUrlAtOnceWithHttpPutInFrontOfABareHost) {
    applyRefreshedUrl("mirror.example.org/downloads/file.zip", target());
    EXPECT_EQ(changedTo, (std::vector<std::string>{"http://mirror.example.org/downloads/file.zip"}));
    EXPECT_EQ(events(), (Events{{"URL Refreshed", "example.org"}}));
    EXPECT_TRUE(clients.presenter->alerts.empty());

    applyRefreshedUrl("https://other.example.net/file.zip?token=1", target());
    EXPECT_EQ(changedTo.back(), "https://other.example.net/file.zip?token=1");
}

TEST_F(RefreshUrlTargetTest, ADifferentFileNameAsksFirstAndOnlyRefreshChangesTheUrl) {
    applyRefreshedUrl("https://example.com/other.zip", target());
    EXPECT_TRUE(changedTo.empty());
    ASSERT_EQ(clients.presenter->alerts.size(), 1U);
    const Alert& question = clients.presenter->alerts[0];
    EXPECT_TRUE(question.title.empty());
    EXPECT_EQ(question.message, "File name does not match the original file. Are you sure you want to use this URL?");
    ASSERT_EQ(question.actions.size(), 2U);
    EXPECT_EQ(question.actions[0].title, "Cancel");
    EXPECT_EQ(question.actions[1].title, "Refresh");
    if (question.actions[0].handler) {
        question.actions[0].handler({});
    }
    EXPECT_TRUE(changedTo.empty());
    question.actions[1].handler({});
    EXPECT_EQ(changedTo, (std::vector<std::string>{"https://example.com/other.zip"}));
}

} // namespace
} // namespace vorn
