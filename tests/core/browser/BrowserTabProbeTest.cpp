#include "core/browser/BrowserTabProbe.h"

#include "core/downloads/DownloadManager.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vorn {
namespace {

using namespace std::chrono_literals;
using test::ScriptedServer;

class BrowserTabProbeTest : public testing::Test {
protected:
    std::optional<ProbeVerdict> probe(const std::string& url, std::chrono::milliseconds timeout = 10s,
                                      std::optional<std::string> referer = std::nullopt,
                                      std::optional<std::string> userAgent = std::nullopt) {
        std::optional<ProbeVerdict> result;
        int calls = 0;
        BrowserTabProbe::send(*manager,
                              ProbeRequest{.url = url, .referer = referer, .userAgent = userAgent, .timeout = timeout},
                              [&](const ProbeVerdict& verdict) {
                                  result = verdict;
                                  ++calls;
                              });
        EXPECT_TRUE(test::runUntil([&] { return calls > 0; }, 20s));
        // Exactly once, also when the deadline passes after the answer.
        test::runUntil([] { return false; }, 50ms);
        EXPECT_EQ(calls, 1);
        return result;
    }

    std::shared_ptr<DownloadManager> manager = DownloadManager::make();
    ScriptedServer server;
};

TEST_F(BrowserTabProbeTest, VerdictComesFromTheAnswersStatusTypeAndName) {
    const std::string body(1 << 20, 'x');
    server.route("/html.zip", server.serveBytes("<html></html>", ScriptedServer::BodyOptions().withHeader(
                                                                     "content-type", "Text/HTML; charset=utf-8")));
    // Slow bodies: what a probe that read one would receive shows in the count below.
    server.route(
        "/file.zip",
        server.serveBytes(
            body, ScriptedServer::BodyOptions().atRate(256 * 1024).withHeader("content-type", "application/zip")));
    server.route(
        "/named",
        server.serveBytes(
            body, ScriptedServer::BodyOptions()
                      .atRate(256 * 1024)
                      .withHeader("Content-Type", "application/octet-stream")
                      .withHeader("content-disposition",
                                  "Attachment; filename=\"plain.bin\"; filename*=UTF-8''%E2%82%AC%20rates.csv")));
    server.route("/missing.zip", server.serveBytes("gone", ScriptedServer::BodyOptions().withStatus(404).withHeader(
                                                               "Content-Type", "text/html")));

    const auto page = probe(server.url("/html.zip"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isPage());
    EXPECT_EQ(page->contentType, "text/html; charset=utf-8");
    EXPECT_EQ(page->suggestedFileName, "html.zip");

    const auto file = probe(server.url("/file.zip"));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isPage());
    EXPECT_FALSE(file->probeFailed);
    EXPECT_EQ(file->suggestedFileName, "file.zip");

    const auto named = probe(server.url("/named"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->suggestedFileName, "\u20ac rates.csv");

    const auto missing = probe(server.url("/missing.zip"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->probeFailed);
    EXPECT_FALSE(missing->isPage()) << "a 404 is offered for download, its name taken from the link";
    EXPECT_FALSE(missing->suggestedFileName);

    // Headers only: the probes ended their connections before the bodies got far.
    EXPECT_LT(server.bodyBytesSent(), body.size() / 4);
}

TEST_F(BrowserTabProbeTest, SendsRefererAndUserAgentAndFailsOnDroppedOrStalledAnswers) {
    server.route("/a.zip", server.serveBytes("x"));
    ASSERT_TRUE(probe(server.url("/a.zip"), 10s, "http://127.0.0.1/page", "Agent/1.0"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Referer"), "http://127.0.0.1/page");
    EXPECT_EQ(requests[0].header("User-Agent"), "Agent/1.0");

    test::RawReplyServer dropping("");
    const auto dropped = probe(dropping.url("/a.zip"));
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->probeFailed);

    // A server that takes the request and answers nothing is cut at the deadline.
    server.route("/stalled.zip", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(1500ms);
        response.set_content("<html></html>", "text/html");
    });
    const auto started = std::chrono::steady_clock::now();
    const auto stalled = probe(server.url("/stalled.zip"), 300ms);
    ASSERT_TRUE(stalled);
    EXPECT_TRUE(stalled->probeFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(BrowserTabProbeNamesTest, ContentDispositionNamesAndReferers) {
    struct NameCase {
        const char* value;
        std::optional<std::string> name;
    };
    const NameCase names[] = {
        {.value = "attachment; filename=report.csv", .name = "report.csv"},
        {.value = "ATTACHMENT; FILENAME=\"a \\\"quoted\\\"; name.txt\"", .name = "a \"quoted\"; name.txt"},
        {.value = "attachment; filename*=utf-8'en'%C3%A9t%C3%A9.pdf; filename=ete.pdf", .name = "\u00e9t\u00e9.pdf"},
        {.value = "attachment; filename*=iso-8859-1''%E9t%E9.pdf", .name = "\u00e9t\u00e9.pdf"},
        {.value = "attachment; filename*=koi8-r''%C1.txt; filename=fallback.txt", .name = "fallback.txt"},
        {.value = "attachment", .name = std::nullopt},
        {.value = "inline; filename=\"\"", .name = std::nullopt},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(BrowserTabProbe::fileNameFromContentDisposition(c.value), c.name);
    }

    struct RefererCase {
        std::optional<std::string> page;
        std::optional<std::string> referer;
    };
    const RefererCase referers[] = {
        {.page = "https://user:secret@files.example/a/b?x=1#part", .referer = "https://files.example/a/b?x=1"},
        {.page = "http://127.0.0.1:8080/", .referer = "http://127.0.0.1:8080/"},
        {.page = "data:text/html,<p>", .referer = std::nullopt},
        {.page = "about:blank", .referer = std::nullopt},
        {.page = "file:///home/a.html", .referer = std::nullopt},
        {.page = std::nullopt, .referer = std::nullopt},
    };
    for (const auto& c : referers) {
        SCOPED_TRACE(c.page.value_or("none"));
        EXPECT_EQ(BrowserTabProbe::refererFor(c.page), c.referer);
    }

    const std::optional<std::string> page = "https://a.example:8443/list?q=1";
    EXPECT_EQ(BrowserTabProbe::refererForNavigation(page, "https://A.example:8443/file"), page);
    EXPECT_EQ(BrowserTabProbe::refererForNavigation(page, "https://b.example/"), "https://a.example:8443/");
    EXPECT_EQ(BrowserTabProbe::refererForNavigation(page, "http://a.example:8443/"), std::nullopt);
    EXPECT_EQ(BrowserTabProbe::refererForNavigation(std::nullopt, "https://b.example/"), std::nullopt);
}

} // namespace
} // namespace vorn
