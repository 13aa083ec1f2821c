#include "core/net/URLSession.h"

#include <gtest/gtest.h>

namespace vorn::net {
namespace {

HTTPURLResponse withHeader(std::string name, std::string value) {
    HTTPURLResponse response;
    response.statusCode = 206;
    response.headers = {{"Server", "x"}, {std::move(name), std::move(value)}};
    return response;
}

TEST(HTTPURLResponseTest, HeaderLookupIgnoresCaseAndTakesTheFirstField) {
    HTTPURLResponse response;
    response.headers = {{"etag", "\"a\""}, {"ETag", "\"b\""}, {"content-length", "12"}};
    EXPECT_EQ(response.header("ETag"), "\"a\"");
    EXPECT_EQ(response.header("ETAG"), "\"a\"");
    EXPECT_EQ(response.expectedContentLength(), 12);
    EXPECT_EQ(response.header("Last-Modified"), std::nullopt);

    URLRequest request;
    request.setHeader("range", "bytes=1-");
    request.setHeader("Range", "bytes=5-");
    EXPECT_EQ(request.headers.size(), 1U);
    EXPECT_EQ(request.header("RANGE"), "bytes=5-");
}

TEST(HTTPURLResponseTest, ContentLengthIsANonNegativeDecimalOrNothing) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"0", 0},
        {"1000", 1000},
        {" 42 ", 42},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", std::nullopt},
        {"-1", std::nullopt},
        {"+5", std::nullopt},
        {"12abc", std::nullopt},
        {"0x10", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(withHeader("Content-Length", value).expectedContentLength(), expected) << value;
    }
    EXPECT_EQ(HTTPURLResponse{}.expectedContentLength(), std::nullopt);
}

TEST(HTTPURLResponseTest, ContentRangeStartReadsOnlyAWellFormedByteRange) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"bytes 0-99/1000", 0},
        {"bytes 434-666/1000", 434},
        {"bytes 5-9/*", 5},
        {"BYTES 7-8/9", 7},
        {"bytes */1000", std::nullopt}, // the answer to an unsatisfiable range
        {"bytes 9-5/1000", std::nullopt},
        {"bytes 5-9", std::nullopt},
        {"items 5-9/10", std::nullopt},
        {"bytes -5-9/10", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(withHeader("content-range", value).contentRangeStart(), expected) << value;
    }
}

} // namespace
} // namespace vorn::net
