/*
 * Hands delegate events straight to a DataTaskCallbackContainer and checks which of the registered
 * callbacks run, how often and with what. No network is involved: a callback is found by the
 * identifier of the task an event names, so a fake task needs no more than the right number. The
 * tests register callbacks under a number, report a response or a completion for a task with that
 * number, and then compare the recorded calls.
 */
#include "core/downloads/DataTaskCallbackContainer.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

class FakeDataTask final : public net::URLSessionDataTask {
public:
    // The identifier has to equal the number given to registerCallbacks; nothing else links the
    // two.
    explicit FakeDataTask(net::TaskIdentifier identifier) : m_identifier(identifier) {}
    net::TaskIdentifier taskIdentifier() const override { return m_identifier; }
    const net::URLRequest& originalRequest() const override { return m_request; }
    net::TaskState state() const override { return net::TaskState::running; }
    std::optional<net::HTTPURLResponse> response() const override { return std::nullopt; }
    std::optional<net::URLError> error() const override { return std::nullopt; }
    bool answersRequestedRange() const override { return true; }
    void resume() override {}
    void cancel() override {}

private:
    net::TaskIdentifier m_identifier;
    net::URLRequest m_request;
};

// Fills the session parameter of the delegate calls. Its factories return null and getTasks never
// calls its handler, so no transfer can start through it.
class UnusedSession final : public net::URLSession {
public:
    const net::URLSessionConfiguration& configuration() const override { return m_configuration; }
    std::shared_ptr<net::URLSessionDataTask> dataTask(net::URLRequest) override { return nullptr; }
    std::shared_ptr<net::URLSessionDownloadTask> downloadTask(net::URLRequest) override { return nullptr; }
    void getTasks(std::function<void(std::vector<std::shared_ptr<net::URLSessionDownloadTask>>)>) override {}
    void invalidateAndCancel() override {}

private:
    net::URLSessionConfiguration m_configuration;
};

struct Call {
    bool hadResponse;
    std::optional<net::URLError::Code> error;
};

TEST(DataTaskCallbackContainerTest, EachCallbackRunsOnceWithTheResponseOrTheError) {
    DataTaskCallbackContainer container;
    std::vector<Call> probe;
    std::vector<Call> failing;
    FakeDataTask answered(1);
    FakeDataTask refused(2);
    // The returned callback refers to the vector it is given, so the vector has to outlive the
    // registration. With one vector per task, a call delivered to the wrong registration shows up
    // in the wrong list.
    const auto record = [](std::vector<Call>& calls) {
        return
            [&calls](const std::optional<net::HTTPURLResponse>& response, const std::optional<net::URLError>& error) {
                calls.push_back(Call{response.has_value(), error ? std::optional(error->code) : std::nullopt});
            };
    };
    container.registerCallbacks(1, record(probe), [] {});
    container.registerCallbacks(2, record(failing), [] {});

    net::HTTPURLResponse response;
    response.statusCode = 200;
    std::optional<net::ResponseDisposition> disposition;
    UnusedSession session;
    container.didReceiveResponse(session, answered, response,
                                 [&](net::ResponseDisposition answer) { disposition = answer; });
    // The cancellation that follows the "cancel" answer reports nothing.
    container.didComplete(session, answered, net::URLError{net::URLError::Code::cancelled, "cancelled", {}});
    container.didComplete(session, refused, net::URLError{net::URLError::Code::cannotConnectToHost, "refused", {}});
    // A second completion of the same task: the first one used up the callback, so `failing` keeps
    // its single entry.
    container.didComplete(session, refused, std::nullopt);

    EXPECT_EQ(disposition, net::ResponseDisposition::cancel);
    ASSERT_EQ(probe.size(), 1U);
    EXPECT_TRUE(probe[0].hadResponse);
    EXPECT_FALSE(probe[0].error);
    ASSERT_EQ(failing.size(), 1U);
    EXPECT_FALSE(failing[0].hadResponse);
    EXPECT_EQ(failing[0].error, net::URLError::Code::cannotConnectToHost);
}

TEST(DataTaskCallbackContainerTest, ARegistrationReplacesTheEarlierPair) {
    DataTaskCallbackContainer container;
    int first = 0;
    int second = 0;
    container.registerCallbacks(
        7, [&](const auto&, const auto&) { ++first; }, [] {});
    container.registerCallbacks(
        7, [&](const auto&, const auto&) { ++second; }, [] {});
    FakeDataTask task(7);
    UnusedSession session;
    // Neither a response nor an error has arrived, and the completion still runs the callback
    // once.
    container.didComplete(session, task, std::nullopt);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace vorn
