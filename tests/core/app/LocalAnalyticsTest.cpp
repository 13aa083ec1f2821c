/*
 * Exercises an analytics client that writes events to a local file as one JSON object per line.
 * Events reach the file through an explicit flush, the interval timer or destruction of the
 * client; the tests take these routes and then parse the file back. The fixture shares its log
 * with the client, so the file can still be read after the client is gone.
 */
#include "core/app/LocalAnalytics.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace vorn {
namespace {

using namespace std::chrono_literals;

// Parsing throws on a line that is not one whole JSON value, so an entry broken across lines fails
// the calling test here.
std::vector<nlohmann::json> readEntries(const std::filesystem::path& file) {
    std::vector<nlohmann::json> entries;
    std::istringstream lines(test::readFile(file));
    for (std::string line; std::getline(lines, line);) {
        entries.push_back(nlohmann::json::parse(line));
    }
    return entries;
}

class LocalAnalyticsTest : public testing::Test {
protected:
    test::TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "support" / "events.jsonl";
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>(file);
};

TEST_F(LocalAnalyticsTest, EventsCarryTheirPropertiesOverTheSuperPropertiesAndAreKeptUntilAFlush) {
    LocalAnalytics analytics(log);
    // A minute is far longer than the test runs, so no timed write should create the file before
    // the check that it is absent.
    analytics.initialize("", {.trackAutomaticEvents = false, .flushInterval = 60s});
    analytics.registerSuperProperties({{"App Locale", "de"}, {"host", "from super"}});
    analytics.track("Download Started", {{"host", "example.org"}});
    analytics.track("Signed Up");
    EXPECT_FALSE(std::filesystem::exists(file));

    analytics.flush();
    const auto entries = readEntries(file);
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0]["client"], "product-analytics");
    EXPECT_EQ(entries[0]["event"], "Download Started");
    // Both sources set host and the event's own value wins. The second event has no properties of
    // its own, so it keeps "from super".
    EXPECT_EQ(entries[0]["properties"], nlohmann::json({{"App Locale", "de"}, {"host", "example.org"}}));
    EXPECT_EQ(entries[1]["properties"], nlohmann::json({{"App Locale", "de"}, {"host", "from super"}}));
    EXPECT_TRUE(std::regex_match(entries[0]["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
}

TEST_F(LocalAnalyticsTest, EventsAreWrittenOutEveryFlushIntervalAndOnDestruction) {
    auto analytics = std::make_unique<LocalAnalytics>(log);
    analytics->initialize("", {.trackAutomaticEvents = false, .flushInterval = 20ms});
    analytics->track("File Unzipped");
    EXPECT_TRUE(test::runUntil([&] { return readEntries(file).size() == 1; }));

    analytics->track("File Zipped");
    // With an hour between timed writes, the second entry must be in the file by the time the
    // destructor returns.
    analytics->initialize("", {.trackAutomaticEvents = false, .flushInterval = 1h});
    analytics.reset();
    EXPECT_EQ(readEntries(file).size(), 2U);
}

TEST_F(LocalAnalyticsTest, TextsFromOutsideStayOnOneParsableLine) {
    LocalAnalytics analytics(log);
    // The value holds a line break and two bytes that are not valid UTF-8. Only its first 8 bytes
    // are compared below, which leaves open what the invalid bytes turn into.
    analytics.track("URL Refreshed", {{"host", "bad\nhost\xff\xfe"}});
    analytics.flush();
    const auto entries = readEntries(file);
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0]["event"], "URL Refreshed");
    EXPECT_EQ(entries[0]["properties"]["host"].get<std::string>().substr(0, 8), "bad\nhost");
}

} // namespace
} // namespace vorn
