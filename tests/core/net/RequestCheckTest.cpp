/*
 * Checks, without a session or a network, two questions asked of a URLRequest: whether it can be
 * sent at all, and at which byte its Range header begins. Both tests walk a table, build a fresh
 * request for each row and compare the answer with the row's optional. In the first table nullopt
 * means that nothing is wrong, in the second that there is no single start to speak of.
 */
#include "core/net/RequestCheck.h"

#include <gtest/gtest.h>

namespace vorn::net {
namespace {

using Code = URLError::Code;

TEST(RequestCheckTest, RefusesWhatCannotBeSent) {
    // Rows that test the URL carry a valid header and rows that test the header a valid URL, so a
    // refusal has one possible cause.
    struct Case {
        std::string url;
        std::pair<std::string, std::string> header;
        std::optional<Code> problem;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080/file.zip", {"Referer", "http://a/"}, std::nullopt},
        {"https://example.org/a%20b?x=1#f", {"User-Agent", ""}, std::nullopt},
        {"HTTP://EXAMPLE.ORG/", {"Accept", "*/*"}, std::nullopt},
        {"file:///etc/passwd", {"Accept", "*/*"}, Code::unsupportedURL},
        {"ftp://127.0.0.1/file", {"Accept", "*/*"}, Code::unsupportedURL},
        {"gopherx://127.0.0.1/", {"Accept", "*/*"}, Code::unsupportedURL},
        {"not a url", {"Accept", "*/*"}, Code::badURL},
        {"http://", {"Accept", "*/*"}, Code::badURL},
        {"http://exa mple.org/", {"Accept", "*/*"}, Code::badURL},
        {"http://example.org/\r\nX: y", {"Accept", "*/*"}, Code::badURL},
        {"", {"Accept", "*/*"}, Code::badURL},
        {"http://example.org/", {"Referer", "http://a/\r\nInjected: 1"}, Code::badRequest},
        {"http://example.org/", {"Referer", "line\nbreak"}, Code::badRequest},
        {"http://example.org/", {"Bad Name", "x"}, Code::badRequest},
        {"http://example.org/", {"Name:", "x"}, Code::badRequest},
        {"http://example.org/", {"", "x"}, Code::badRequest},
    };
    for (const auto& testCase : cases) {
        URLRequest request;
        request.url = testCase.url;
        request.headers = {testCase.header};
        EXPECT_EQ(RequestCheck::problem(request), testCase.problem) << testCase.url << " " << testCase.header.first;
    }
}

TEST(RequestCheckTest, RequestedRangeStartIsTheFirstByteOfASingleRange) {
    // A start needs the bytes unit, one range and a leading number. The suffix form bytes=-500
    // counts from the end, so its first byte depends on a length the request does not know.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"bytes=0-333", 0},           {"bytes=434-666", 434},
        {"bytes=5000-", 5000},        {"Bytes=7-", 7},
        {"bytes=-500", std::nullopt}, {"bytes=1-2,5-6", std::nullopt},
        {"items=1-2", std::nullopt},  {"bytes=x-", std::nullopt},
    };
    for (const auto& [range, expected] : cases) {
        URLRequest request;
        request.url = "http://example.org/";
        request.headers = {{"Range", range}};
        EXPECT_EQ(RequestCheck::requestedRangeStart(request), expected) << range;
    }
    // Without a Range header the answer is nullopt, not the 0 that bytes=0-333 gives.
    URLRequest plain;
    plain.url = "http://example.org/";
    EXPECT_EQ(RequestCheck::requestedRangeStart(plain), std::nullopt);
}

} // namespace
} // namespace vorn::net
