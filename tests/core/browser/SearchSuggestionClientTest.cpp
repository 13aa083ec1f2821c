#include "core/browser/SearchSuggestionClient.h"

#include "core/browser/BrowserSuggestions.h"
#include "tests/core/store/StoreTestSupport.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vorn {
namespace {

using namespace std::chrono_literals;

std::string answerOf(const std::string& query, const std::vector<std::string>& suggestions) {
    return nlohmann::json::array({query, suggestions}).dump();
}

class SearchSuggestionClientTest : public testing::Test, protected test::DatabaseFixture {
protected:
    test::ScriptedServer server;
    SearchSuggestionClient client{server.url("")};
    std::optional<std::vector<std::string>> delivered;

    SearchSuggestionClient::Completion recordInto(std::optional<std::vector<std::string>>& into) {
        return [&into](std::vector<std::string> suggestions) { into = std::move(suggestions); };
    }
    void answerWith(std::string body) {
        server.route("/complete/search", [body](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "text/javascript; charset=UTF-8");
        });
    }
};

TEST_F(SearchSuggestionClientTest, TheRequestCarriesTheTextAsOneValueAndTheFirstFiveAnswersAreShown) {
    std::string target;
    server.route("/complete/search", [&target](const httplib::Request& request, httplib::Response& response) {
        target = request.target;
        response.set_content(answerOf("C++ a&b", {"1", "2", "3", "4", "5", "6", "7", "8"}), "application/json");
    });
    client.fetch("C++ a&b", recordInto(delivered));
    ASSERT_TRUE(test::runUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(target, "/complete/search?client=firefox&q=C%2B%2B%20a%26b");
    EXPECT_EQ(delivered->size(), 8U);

    HistoryEntryStore history(database);
    BookmarkEntryStore bookmarks(database);
    BrowserSuggestions list(history, bookmarks);
    EXPECT_TRUE(list.applySearchSuggestions("C++ a&b", *delivered, " C++ a&b\n", true));
    ASSERT_EQ(list.sectionCount(), 1U);
    EXPECT_EQ(list.rowCount(0), 5U);
    EXPECT_EQ(list.item(0, 4)->title, "5");
}

TEST_F(SearchSuggestionClientTest, ASlowAnswerOvertakenByNewerTextIsNeverDelivered) {
    server.route("/complete/search", [](const httplib::Request& request, httplib::Response& response) {
        const std::string query = request.get_param_value("q");
        if (query == "a") {
            std::this_thread::sleep_for(800ms);
        }
        response.set_content(answerOf(query, {query + " answer"}), "application/json");
    });
    std::optional<std::vector<std::string>> slow;
    client.fetch("a", recordInto(slow));
    ASSERT_TRUE(test::runUntil([&] { return server.requestCount("/complete/search") == 1; }));
    client.fetch("ab", recordInto(delivered));
    ASSERT_TRUE(test::runUntil([&] { return delivered.has_value(); }));
    EXPECT_EQ(*delivered, std::vector<std::string>{"ab answer"});
    test::mainLoop().runFor(1200ms);
    EXPECT_FALSE(slow);
}

TEST_F(SearchSuggestionClientTest, AnAnswerPastTheBodyLimitIsDropped) {
    const std::string word(1000, 'w');
    std::vector<std::string> many(300, word);
    answerWith(answerOf("big", many));
    client.fetch("big", recordInto(delivered));
    std::optional<std::vector<std::string>> afterwards;
    test::mainLoop().runFor(1000ms);
    EXPECT_FALSE(delivered);

    many.resize(200);
    answerWith(answerOf("fits", many));
    client.fetch("fits", recordInto(afterwards));
    ASSERT_TRUE(test::runUntil([&] { return afterwards.has_value(); }));
    EXPECT_EQ(afterwards->size(), 200U);
}

TEST_F(SearchSuggestionClientTest, TextWithUserInformationIsNeverSent) {
    answerWith(answerOf("x", {"x"}));
    for (const std::string typed : {"user:pass@127.0.0.1", "http://user:secret@example.com/", "see a:b@c"}) {
        EXPECT_TRUE(SearchSuggestionClient::holdsUserInformation(typed)) << typed;
        client.fetch(typed, recordInto(delivered));
    }
    for (const std::string typed : {"me@example.com", "a: b@c", "12:30"}) {
        EXPECT_FALSE(SearchSuggestionClient::holdsUserInformation(typed)) << typed;
    }
    test::mainLoop().runFor(300ms);
    EXPECT_EQ(server.requestCount("/complete/search"), 0U);
    EXPECT_FALSE(delivered);
}

TEST_F(SearchSuggestionClientTest, OnlyAnArrayWhoseSecondElementHoldsStringsIsUsed) {
    struct Case {
        std::string name;
        std::string body;
        std::optional<std::vector<std::string>> expected;
    };
    std::vector<std::string> manyStrings(100'000, "s");
    const std::vector<Case> cases = {
        {.name = "plain", .body = R"(["q",["a","b"]])", .expected = std::vector<std::string>{"a", "b"}},
        {.name = "extra elements",
         .body = R"(["q",["a"],[],{"k":[[1,2]]}])",
         .expected = std::vector<std::string>{"a"}},
        {.name = "html is text", .body = R"(["q",["<b>x</b>"]])", .expected = std::vector<std::string>{"<b>x</b>"}},
        {.name = "empty list", .body = R"(["q",[]])", .expected = std::vector<std::string>{}},
        {.name = "not json", .body = "<html>nope</html>", .expected = std::nullopt},
        {.name = "truncated", .body = R"(["q",["a")", .expected = std::nullopt},
        {.name = "object", .body = R"({"q":["a"]})", .expected = std::nullopt},
        {.name = "one element", .body = R"(["q"])", .expected = std::nullopt},
        {.name = "second not a list", .body = R"(["q","a"])", .expected = std::nullopt},
        {.name = "a number inside", .body = R"(["q",["a",1]])", .expected = std::nullopt},
        {.name = "a list inside", .body = R"(["q",["a",["b"]]])", .expected = std::nullopt},
        {.name = "deeply nested",
         .body = std::string(100'000, '[') + std::string(100'000, ']'),
         .expected = std::nullopt},
        {.name = "10^5 strings", .body = answerOf("q", manyStrings), .expected = manyStrings},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchSuggestionClient::parseAnswer(c.body), c.expected) << c.name;
    }
}

} // namespace
} // namespace vorn
