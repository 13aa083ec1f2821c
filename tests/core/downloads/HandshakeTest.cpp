/*
 * Checks how `decideHandshake` turns a server's answer, together with what is already planned,
 * into a number of parts, a background-only flag and the choice to plan again. Table rows send an
 * input, headers and a host through one parameterized body; the separate tests look at log lines,
 * changed validators and flags carried in the input. Two builders give the starting states,
 * unplanned or planned for 1000 bytes, and tests change single fields of them. Answers are built
 * in memory, so no request is made. The last test covers the `If-Range` value derived from the
 * validators.
 */
#include "core/downloads/Handshake.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn {
namespace {

// The status is fixed at 200, so tests that use this helper differ only in their headers.
net::HTTPURLResponse answer(std::vector<std::pair<std::string, std::string>> headers) {
    net::HTTPURLResponse response;
    response.statusCode = 200;
    response.headers = std::move(headers);
    return response;
}

// Matches a whole line at any position, for tests where the order of the reasons does not matter.
bool logged(const HandshakeDecision& decision, std::string_view line) {
    return std::find(decision.logLines.begin(), decision.logLines.end(), line) != decision.logLines.end();
}

// `input`, `headers` and `host` go into the decision; the fields from `chunks` on are what must
// come out. `name` becomes part of the GoogleTest name, so it must be unique in the table and made
// of letters, digits or underscores.
struct HandshakeCase {
    const char* name;
    HandshakeInput input;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string host;
    int chunks;
    bool backgroundOnly;
    bool replan;
    std::optional<std::int64_t> contentLength;
};

class HandshakeTable : public testing::TestWithParam<HandshakeCase> {};

// A new download of six parts: content length 0 and six placeholder parts.
HandshakeInput newDownload(int chunks = 6) {
    HandshakeInput input;
    // A download in several parts starts with length 0 as a placeholder, one in a single part with
    // no length at all. Both differ from a real length such as 1000, so the first answer leads to
    // a replan in either case.
    input.contentLength = chunks > 1 ? std::optional<std::int64_t>(0) : std::nullopt;
    input.chunks = chunks;
    input.partCount = static_cast<std::size_t>(chunks);
    return input;
}

// A download that was planned in six parts from an answer for 1000 bytes.
HandshakeInput plannedDownload() {
    HandshakeInput input;
    // Length, part count and ETag agree with `RANGES_1000`, so that answer gives no reason to plan
    // again. A test that wants a replan has to change one of them.
    input.contentLength = 1000;
    input.chunks = 6;
    input.partCount = 6;
    input.validators.etag = "\"v1\"";
    return input;
}

TEST_P(HandshakeTable, DecidesPartsAndSession) {
    const auto& row = GetParam();
    const auto decision = decideHandshake(row.input, answer(row.headers), row.host);
    EXPECT_EQ(decision.chunks, row.chunks);
    EXPECT_EQ(decision.backgroundOnly, row.backgroundOnly);
    EXPECT_EQ(decision.replan, row.replan);
    EXPECT_EQ(decision.contentLength, row.contentLength);
    // The closing line is logged last whatever was decided before it, and it names the decided
    // number of parts, not the planned one.
    EXPECT_EQ(decision.logLines.back(), "Download started with " + std::to_string(row.chunks) + " parts.");
}

// An answer that allows parts without making the download background only: ranges, a length and a
// validator. Several rows below drop or alter one of the three.
const std::vector<std::pair<std::string, std::string>> RANGES_1000 = {
    {"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"ETag", "\"v1\""}};

// The rows differ from `ranges` in one respect each, so a failing row points to one rule. Without
// a usable length there is a single part; "-5" is treated like a missing header and leaves no
// length. Missing validators keep six parts but make the download background only, and so does the
// document host without "Accept-Ranges". The pair of 99 and 100 bytes fixes the limit for small
// files: 99 gives one part, 100 still gives six. Header names are matched in lower case too.
INSTANTIATE_TEST_SUITE_P(
    Answers, HandshakeTable,
    testing::Values(
        HandshakeCase{"ranges", newDownload(), RANGES_1000, "example.com", 6, false, true, 1000},
        HandshakeCase{"sameAnswerKeepsParts", plannedDownload(), RANGES_1000, "example.com", 6, false, false, 1000},
        HandshakeCase{"lowerCaseHeaders",
                      newDownload(),
                      {{"accept-ranges", "bytes"}, {"content-length", "1000"}, {"last-modified", "Mon"}},
                      "example.com",
                      6,
                      false,
                      true,
                      1000},
        HandshakeCase{
            "noLength", newDownload(), {{"Accept-Ranges", "bytes"}}, "example.com", 1, true, true, std::nullopt},
        HandshakeCase{"rangesNone",
                      newDownload(),
                      {{"Accept-Ranges", "none"}, {"Content-Length", "1000"}, {"ETag", "x"}},
                      "example.com",
                      1,
                      true,
                      true,
                      1000},
        HandshakeCase{"noValidatorsStaysInParts",
                      newDownload(),
                      {{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}},
                      "example.com",
                      6,
                      true,
                      true,
                      1000},
        HandshakeCase{"documentHostWithoutAcceptRanges",
                      newDownload(),
                      {{"Content-Length", "1000"}, {"ETag", "x"}},
                      "doc-0s.googleusercontent.com",
                      6,
                      true,
                      true,
                      1000},
        HandshakeCase{"ninetyNineBytes",
                      newDownload(),
                      {{"Accept-Ranges", "bytes"}, {"Content-Length", "99"}, {"ETag", "x"}},
                      "example.com",
                      1,
                      false,
                      true,
                      99},
        HandshakeCase{"hundredBytes",
                      newDownload(),
                      {{"Accept-Ranges", "bytes"}, {"Content-Length", "100"}, {"ETag", "x"}},
                      "example.com",
                      6,
                      false,
                      true,
                      100},
        HandshakeCase{"junkLengthCountsAsNone",
                      newDownload(),
                      {{"Accept-Ranges", "bytes"}, {"Content-Length", "-5"}, {"ETag", "x"}},
                      "example.com",
                      1,
                      true,
                      true,
                      std::nullopt},
        HandshakeCase{"singlePartFirstAnswer", newDownload(1), RANGES_1000, "example.com", 1, false, true, 1000}),
    [](const testing::TestParamInfo<HandshakeCase>& row) { return std::string(row.param.name); });

// Four things differ from the plan: the length (1000 to 2000), the ETag, the auth data and the
// session kind of the first part. The whole vector is compared, so order counts, and so does the
// absence of "File changed on server": the new ETag gets no line of its own when the length
// already differs.
TEST(HandshakeTest, LogsTheReasonsForAReplanInOrder) {
    HandshakeInput input = plannedDownload();
    input.firstPartAuthDiffers = true;
    // The answer allows a download that is not background only, while the first part was made as
    // background only; that mismatch produces the second line.
    input.firstPartBackgroundOnly = true;
    const auto decision = decideHandshake(
        input, answer({{"Accept-Ranges", "bytes"}, {"Content-Length", "2000"}, {"ETag", "\"v2\""}}), "example.com");
    EXPECT_TRUE(decision.replan);
    const std::vector<std::string> expected = {"ContentLength differs. Reinitializing.",
                                               "Download changed to/from background only. Reinitializing.",
                                               "Auth data changed. Reinitializing.", "Download started with 6 parts."};
    EXPECT_EQ(decision.logLines, expected);
}

TEST(HandshakeTest, AChangedFileOfTheSameLengthIsPlannedAgain) {
    // The file was replaced between pause and resume: same length, new validators.
    const auto etagChanged = decideHandshake(
        plannedDownload(), answer({{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"ETag", "\"v2\""}}),
        "example.com");
    EXPECT_TRUE(etagChanged.replan);
    EXPECT_TRUE(logged(etagChanged, "File changed on server. Reinitializing."));

    HandshakeInput byDate = plannedDownload();
    // Without a stored ETag the date is the only validator left to compare, so this reaches the
    // `Last-Modified` comparison.
    byDate.validators = FileValidators{std::nullopt, "Mon, 01 Jan 2024 00:00:00 GMT"};
    const auto dateChanged = decideHandshake(
        byDate, answer({{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}, {"Last-Modified", "Tue, 02 Jan 2024"}}),
        "example.com");
    EXPECT_TRUE(dateChanged.replan);

    // An answer without validators proves nothing; the parts are kept.
    const auto silent =
        decideHandshake(plannedDownload(), answer({{"Accept-Ranges", "bytes"}, {"Content-Length", "1000"}}), "x.com");
    // Looks at this one reason and not at `replan`, because an answer without validators can also
    // change the background-only flag, as the row `noValidatorsStaysInParts` shows.
    EXPECT_FALSE(logged(silent, "File changed on server. Reinitializing."));
}

TEST(HandshakeTest, BackgroundOnlyIsNeverTakenBack) {
    HandshakeInput input = plannedDownload();
    input.backgroundOnly = true;
    input.firstPartBackgroundOnly = true;
    // On its own this answer would give false, as in the row `ranges`. The flag already set in the
    // input wins, and since the first part is background only as well, nothing has changed and the
    // parts stay.
    const auto decision = decideHandshake(input, answer(RANGES_1000), "example.com");
    EXPECT_TRUE(decision.backgroundOnly);
    EXPECT_FALSE(decision.replan);
}

TEST(HandshakeTest, FallsBackToOnePartWhenTheServerCannotServeRanges) {
    // The same headers keep six parts for the document host in the table; for an ordinary host the
    // missing "Accept-Ranges" means one part.
    const auto decision =
        decideHandshake(newDownload(), answer({{"Content-Length", "1000"}, {"ETag", "x"}}), "example.com");
    EXPECT_EQ(decision.chunks, 1);
    EXPECT_TRUE(logged(decision, "Server does not support multi-download. Fallback to single chunk."));
    // Falling back from six planned parts to one is itself a reason to plan again, logged in
    // addition to the cause of the fallback.
    EXPECT_TRUE(logged(decision, "Number of chunks differs from requests. Reinitializing."));

    // Ranges are offered here, so only the size of 10 bytes, below the limit of 100, can cause the
    // fallback.
    const auto small = decideHandshake(
        newDownload(), answer({{"Accept-Ranges", "bytes"}, {"Content-Length", "10"}, {"ETag", "x"}}), "example.com");
    EXPECT_TRUE(logged(small, "Download very small. Fallback to single chunk."));
}

TEST(HandshakeTest, IfRangeNamesTheStrongETagElseTheDate) {
    struct Case {
        FileValidators validators;
        std::optional<std::string> ifRange;
    };
    const std::string date = "Mon, 01 Jan 2024 00:00:00 GMT";
    // HTTP allows only a strong ETag in `If-Range`, so one with the prefix `W/` is passed over for
    // the date. With a weak ETag and no date there is no value at all.
    const std::vector<Case> cases = {
        {.validators = {"\"v1\"", date}, .ifRange = "\"v1\""},
        {.validators = {"W/\"v1\"", date}, .ifRange = date},
        {.validators = {"W/\"v1\"", std::nullopt}, .ifRange = std::nullopt},
        {.validators = {std::nullopt, date}, .ifRange = date},
        {.validators = {}, .ifRange = std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(each.validators.ifRangeValue(), each.ifRange) << each.validators.etag.value_or("(no etag)");
    }
}

} // namespace
} // namespace vorn
