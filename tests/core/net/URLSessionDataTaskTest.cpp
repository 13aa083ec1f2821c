/*
 * Runs data tasks against small local servers and checks what the delegate is told, in which order
 * and how often. Most tests set a route, call run() for one transfer on a session of its own, and
 * then read that transfer's events from the returned record by the identifier in lastTask. The
 * probe tests use ProbeCallbacks instead, which boils a transfer down to one answer. The cases
 * cover plain answers, redirects, malformed replies, requests that must never leave the machine,
 * and cookies, which outlive a single session.
 */
#include "core/net/URLSession.h"
#include "tests/core/net/RecordingDelegate.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace vorn::net {
namespace {

using test::RecordingDelegate;
using test::SessionEvent;
using vorn::test::RawReplyServer;
using vorn::test::runUntil;
using vorn::test::ScriptedServer;

/// How the download engine uses the default session for its headers-only probes: one
/// callback per transfer, with the response or, when none came, with the error.
class ProbeCallbacks : public URLSessionDelegate {
public:
    using Callback = std::function<void(std::optional<HTTPURLResponse>, std::optional<URLError>)>;

    // Must be called before the task is resumed, or the answer may find no entry. A second
    // registration for the same task replaces the first.
    void registerCallback(const URLSessionTask& task, Callback callback) {
        m_callbacks[task.taskIdentifier()] = std::move(callback);
    }

    // Refuses the body first and then hands the response over. The cancel makes the transfer end
    // with an error, so didComplete still follows. It finds no entry for the task any more, and
    // the caller is not called twice.
    void didReceiveResponse(URLSession&, URLSessionDataTask& task, const HTTPURLResponse& response,
                            std::function<void(ResponseDisposition)> completion) override {
        completion(ResponseDisposition::cancel);
        if (auto found = m_callbacks.find(task.taskIdentifier()); found != m_callbacks.end()) {
            auto callback = std::move(found->second);
            // The entry goes before the callback runs, so a callback that registers another task
            // changes a map nobody is iterating.
            m_callbacks.erase(found);
            callback(response, std::nullopt);
        }
    }
    void didReceiveData(URLSession&, URLSessionDataTask&, std::string_view data) override { bodyBytes += data.size(); }
    // Counts every ended transfer, including those the probe cancelled itself. The callback runs
    // from here only if no response has used up the entry, which means the transfer failed before
    // its headers arrived.
    void didComplete(URLSession&, URLSessionTask& task, const std::optional<URLError>& error) override {
        ++completions;
        if (auto found = m_callbacks.find(task.taskIdentifier()); found != m_callbacks.end()) {
            auto callback = std::move(found->second);
            m_callbacks.erase(found);
            callback(std::nullopt, error);
        }
    }

    std::size_t bodyBytes = 0;
    int completions = 0;

private:
    std::map<TaskIdentifier, Callback> m_callbacks;
};

class URLSessionDataTaskTest : public ::testing::Test {
protected:
    void SetUp() override { test::bypassProxiesForLoopback(); }

    std::shared_ptr<URLSession> makeSession(const std::shared_ptr<URLSessionDelegate>& delegate) {
        return URLSession::make(test::testConfiguration(), delegate, Queue::main());
    }

    /// Runs one data transfer to its end and returns the delegate's record.
    std::shared_ptr<RecordingDelegate> run(URLRequest request,
                                           ResponseDisposition disposition = ResponseDisposition::cancel) {
        auto delegate = std::make_shared<RecordingDelegate>();
        delegate->disposition = disposition;
        // The session is local to this call, so two calls never share one. The cookie test depends
        // on that.
        auto session = makeSession(delegate);
        auto task = session->dataTask(std::move(request));
        task->resume();
        EXPECT_TRUE(delegate->waitForCompletion(*task));
        // The record sorts events by task identifier, which the caller takes from here. The next
        // call overwrites it.
        lastTask = task;
        return delegate;
    }

    ScriptedServer server;
    std::shared_ptr<URLSessionDataTask> lastTask;
};

TEST_F(URLSessionDataTaskTest, ProbeGetsOneCallbackWithTheResponseAndReadsNoBody) {
    // 64 MiB is far more than socket buffers take in, so a body that is read after all shows in
    // the server's count.
    const std::size_t size = 64 * 1024 * 1024;
    server.route("/big.bin",
                 server.serveBytes(
                     std::string(size, 'x'),
                     ScriptedServer::BodyOptions().withHeader("Accept-Ranges", "bytes").withHeader("ETag", "\"v1\"")));
    auto probes = std::make_shared<ProbeCallbacks>();
    auto session = makeSession(probes);
    auto task = session->dataTask(test::makeRequest(server.url("/big.bin"), {{"User-Agent", "Vorn"}}));

    int calls = 0;
    std::optional<HTTPURLResponse> answer;
    std::optional<URLError> failure;
    bool onMain = false;
    // The callback captures locals by reference, so the test has to stay in this scope until the
    // transfer has completed.
    probes->registerCallback(*task, [&](auto response, auto error) {
        ++calls;
        answer = response;
        failure = error;
        onMain = Queue::main()->isCurrent();
    });
    task->resume();
    ASSERT_TRUE(runUntil([&] { return probes->completions == 1; }));
    // The condition is never true, so this simply lets 100 ms pass in which a second callback
    // could show up.
    runUntil([] { return false; }, std::chrono::milliseconds(100)); // nothing else may follow

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(failure);
    EXPECT_EQ(answer->statusCode, 200);
    EXPECT_EQ(answer->expectedContentLength(), static_cast<std::int64_t>(size));
    EXPECT_EQ(answer->header("etag"), "\"v1\"");
    EXPECT_EQ(server.requests().front().header("User-Agent"), "Vorn");
    EXPECT_EQ(probes->bodyBytes, 0U);
    // Socket buffers take a little, never the body.
    EXPECT_LT(server.bodyBytesSent(), size / 4);
    // For the task, refusing the body is a cancel: it ends as completed with the error cancelled,
    // although the callback was given a response and no error.
    EXPECT_EQ(task->state(), TaskState::completed);
    ASSERT_TRUE(task->error());
    EXPECT_EQ(task->error()->code, URLError::Code::cancelled);
}

TEST_F(URLSessionDataTaskTest, FailureBeforeAnyResponseReachesTheProbeAsItsError) {
    auto probes = std::make_shared<ProbeCallbacks>();
    auto session = makeSession(probes);
    // A free port has no listener, so the connection is refused.
    auto task =
        session->dataTask(test::makeRequest("http://127.0.0.1:" + std::to_string(ScriptedServer::freePort()) + "/"));
    std::optional<URLError> failure;
    bool answered = false;
    probes->registerCallback(*task, [&](auto response, auto error) {
        // Becomes true only if the callback ran and brought no response. It stays false both when
        // nothing was called and when an answer came.
        answered = !response.has_value();
        failure = error;
    });
    task->resume();
    // The default session does not wait for connectivity: a refused connection fails at once.
    ASSERT_TRUE(runUntil([&] { return probes->completions == 1; }, std::chrono::seconds(5)));
    EXPECT_TRUE(answered);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, URLError::Code::cannotConnectToHost);
}

TEST_F(URLSessionDataTaskTest, ErrorStatusesArriveAsResponses) {
    server.route("/login", [](const httplib::Request&, httplib::Response& response) {
        response.status = 401;
        response.set_header("WWW-Authenticate", "Basic realm=\"files\"");
        response.set_content("no", "text/plain");
    });
    const auto delegate = run(test::makeRequest(server.url("/login")));
    const auto responses = delegate->of(lastTask->taskIdentifier(), SessionEvent::Kind::response);
    // A 401 is an answer like any other at this level. The delegate gets the status and the
    // challenge header and decides what they mean.
    ASSERT_EQ(responses.size(), 1U);
    EXPECT_EQ(responses[0].response->statusCode, 401);
    EXPECT_EQ(responses[0].response->header("www-authenticate"), "Basic realm=\"files\"");
}

TEST_F(URLSessionDataTaskTest, AllowedResponseDeliversTheBodyThenCompletesWithoutError) {
    server.route("/small", server.serveBytes("hello, world"));
    const auto delegate = run(test::makeRequest(server.url("/small")), ResponseDisposition::allow);
    std::string body;
    // The body may arrive in any number of pieces, so they are joined before the comparison.
    for (const auto& event : delegate->of(lastTask->taskIdentifier(), SessionEvent::Kind::data)) {
        body += event.bytes;
    }
    EXPECT_EQ(body, "hello, world");
    EXPECT_EQ(delegate->completionError(lastTask->taskIdentifier()), std::nullopt);
    // Nothing may follow the completion, not even a late piece of the body.
    EXPECT_EQ(delegate->events.back().kind, SessionEvent::Kind::complete);
}

TEST_F(URLSessionDataTaskTest, RedirectsAreFollowedAndAuthorizationStaysWithItsOrigin) {
    // Both servers are on the loopback host and differ only in their port. That is enough to make
    // them two origins.
    ScriptedServer other;
    other.route("/target", other.serveBytes("there"));
    server.route("/target", server.serveBytes("here"));
    server.route("/same",
                 [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/target", 302); });
    server.route("/elsewhere", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(other.url("/target"), 301);
    });
    // Takes two hops on the same server: /chain answers 307 to /same, which answers 302 to
    // /target.
    server.route("/chain",
                 [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/same", 307); });

    struct Case {
        std::string path;
        ScriptedServer* answering;
        bool keepsAuthorization;
    };
    for (const auto& [path, answering, keeps] :
         std::vector<Case>{{"/same", &server, true}, {"/chain", &server, true}, {"/elsewhere", &other, false}}) {
        // Two rows end at the first server's /target, so the count is compared with the one before
        // the run: /same raises it from 0 to 1, /chain from 1 to 2.
        const auto before = answering->requestCount("/target");
        const auto delegate = run(test::makeRequest(server.url(path), {{"Authorization", "Basic dXNlcjpwdw=="}}));
        const auto responses = delegate->of(lastTask->taskIdentifier(), SessionEvent::Kind::response);
        // The redirect answers in between are not reported. The delegate sees the last answer
        // only, and its url is the address that gave it.
        ASSERT_EQ(responses.size(), 1U) << path;
        EXPECT_EQ(responses[0].response->statusCode, 200) << path;
        EXPECT_EQ(responses[0].response->url, answering->url("/target")) << path;
        ASSERT_EQ(answering->requestCount("/target"), before + 1) << path;
        const auto arrived = answering->requests().back();
        // The header has to be gone when the target is another origin, or the credentials meant
        // for the first server would reach the second.
        EXPECT_EQ(arrived.header("Authorization").has_value(), keeps) << path;
    }
}

TEST_F(URLSessionDataTaskTest, EndlessRedirectsFailWithTooManyRedirects) {
    server.route("/loop",
                 [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop", 302); });
    const auto delegate = run(test::makeRequest(server.url("/loop")));
    ASSERT_TRUE(delegate->completionError(lastTask->taskIdentifier()));
    EXPECT_EQ(delegate->completionError(lastTask->taskIdentifier())->code, URLError::Code::tooManyRedirects);
    // When the limit is hit, the redirect in hand is not passed off as the final response.
    EXPECT_TRUE(delegate->of(lastTask->taskIdentifier(), SessionEvent::Kind::response).empty());
    EXPECT_EQ(server.requestCount("/loop"), 17U); // the first request and 16 redirects
}

TEST_F(URLSessionDataTaskTest, InformationalAnswersAreSkippedAndLowerCaseNamesAreFound) {
    // The raw server sends these bytes as written, which allows an interim 100 answer before the
    // real one and header names in lower case.
    RawReplyServer raw("HTTP/1.1 100 Continue\r\n\r\n"
                       "HTTP/1.1 200 OK\r\n"
                       "content-length: 4\r\n"
                       "accept-ranges: bytes\r\n"
                       "etag: \"abc\"\r\n"
                       "last-modified: Tue, 01 Jul 2025 10:00:00 GMT\r\n"
                       "\r\n"
                       "body");
    const auto delegate = run(test::makeRequest(raw.url("/file")));
    const auto responses = delegate->of(lastTask->taskIdentifier(), SessionEvent::Kind::response);
    ASSERT_EQ(responses.size(), 1U);
    const auto& response = *responses[0].response;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.expectedContentLength(), 4);
    EXPECT_EQ(response.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(response.header("ETag"), "\"abc\"");
    EXPECT_EQ(response.header("Last-Modified"), "Tue, 01 Jul 2025 10:00:00 GMT");
    EXPECT_EQ(response.headers.front().first, "content-length"); // names keep the server's case
}

TEST_F(URLSessionDataTaskTest, RequestsThatCannotBeSentFailWithoutTouchingTheNetwork) {
    const struct {
        URLRequest request;
        URLError::Code code;
    } cases[] = {
        {test::makeRequest("http://exa mple/"), URLError::Code::badURL},
        {test::makeRequest("::not a url::"), URLError::Code::badURL},
        {test::makeRequest("file:///etc/hostname"), URLError::Code::unsupportedURL},
        {test::makeRequest("ftp://127.0.0.1:" + std::to_string(server.port()) + "/a"), URLError::Code::unsupportedURL},
        {test::makeRequest(server.url("/a"), {{"Referer", "http://x/\r\nInjected: yes"}}), URLError::Code::badRequest},
        {test::makeRequest(server.url("/a"), {{"User-Agent", "a\nb"}}), URLError::Code::badRequest},
    };
    for (const auto& testCase : cases) {
        const auto delegate = run(testCase.request);
        const auto events = delegate->of(lastTask->taskIdentifier());
        // The completion is the only event, so a refused request fails through the same delegate
        // call as a transfer that broke later.
        ASSERT_EQ(events.size(), 1U) << testCase.request.url;
        ASSERT_TRUE(events[0].error) << testCase.request.url;
        EXPECT_EQ(events[0].error->code, testCase.code) << testCase.request.url;
        EXPECT_FALSE(events[0].error->localizedDescription.empty());
    }
    // The last three rows point at this server's port. Its empty request log shows that they were
    // refused before anything was sent.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLSessionDataTaskTest, RedirectToAnotherSchemeIsRefused) {
    server.route("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("ftp://127.0.0.1/file", 302);
    });
    server.route("/to-file", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("file:///etc/hostname", 302);
    });
    // The first address is plain http and passes the checks made before sending. The scheme must
    // be checked again on the redirect target, or a server could lead the session to a local file.
    for (const char* path : {"/to-ftp", "/to-file"}) {
        const auto delegate = run(test::makeRequest(server.url(path)));
        ASSERT_TRUE(delegate->completionError(lastTask->taskIdentifier())) << path;
        EXPECT_EQ(delegate->completionError(lastTask->taskIdentifier())->code, URLError::Code::unsupportedURL) << path;
    }
}

TEST_F(URLSessionDataTaskTest, GarbageRepliesAreErrors) {
    // In turn: the banner of another protocol, control bytes, a header line without a colon, and a
    // body that ends after 5 of the 10 announced bytes.
    for (const std::string& reply : {std::string("SSH-2.0-OpenSSH\r\n\r\n"), std::string("\x01\x02\x03garbage\r\n\r\n"),
                                     std::string("HTTP/1.1 200 OK\r\nthis is no header\r\n\r\nbody"),
                                     std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort")}) {
        RawReplyServer raw(reply);
        // The body has to be allowed, because the last reply has valid headers and fails only
        // while its body is read.
        const auto delegate = run(test::makeRequest(raw.url("/")), ResponseDisposition::allow);
        const auto error = delegate->completionError(lastTask->taskIdentifier());
        ASSERT_TRUE(error) << reply;
        EXPECT_EQ(error->code, URLError::Code::badServerResponse) << reply;
    }
}

TEST_F(URLSessionDataTaskTest, CookiesAreSharedBetweenSessionsUntilCleared) {
    server.route("/set", [](const httplib::Request&, httplib::Response& response) {
        response.set_header("Set-Cookie", "session=abc; Path=/");
        response.set_content("ok", "text/plain");
    });
    server.route("/echo", server.serveBytes("echo"));
    run(test::makeRequest(server.url("/set")), ResponseDisposition::allow);
    run(test::makeRequest(server.url("/echo"))); // a second session
    EXPECT_EQ(server.requests().back().header("Cookie"), "session=abc");
    // The cookies belong to no single session, so the call is static and affects the whole
    // process. It also leaves none behind for later tests.
    URLSession::clearSharedCookies();
    run(test::makeRequest(server.url("/echo")));
    EXPECT_EQ(server.requests().back().header("Cookie"), std::nullopt);
}

TEST_F(URLSessionDataTaskTest, NoAcceptEncodingIsSent) {
    server.route("/plain", server.serveBytes("abc"));
    run(test::makeRequest(server.url("/plain")));
    // If the body came compressed, lengths and range offsets would count encoded bytes and not
    // those of the file.
    EXPECT_EQ(server.requests().back().header("Accept-Encoding"), std::nullopt);
}

} // namespace
} // namespace vorn::net
