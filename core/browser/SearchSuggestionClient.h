#pragma once

#include "core/foundation/Queue.h"
#include "core/net/URLSession.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

/// Fetches web search suggestions for the address bar: a GET of
/// `<origin>/complete/search?client=firefox&q=<text>` whose answer is a JSON array with
/// an array of strings as its element 1. At most one request runs: each new one cancels
/// the one before, whose answer is then never delivered.
///
/// It has its own URL session, which keeps at most `MAX_BODY` bytes of an answer (a
/// larger one is cut off and dropped). Text holding user information ("user:pass@") is
/// never sent. Main queue: requests, cancels and answers.
class SearchSuggestionClient {
public:
    using Completion = std::function<void(std::vector<std::string> suggestions)>;
    static constexpr std::size_t MAX_BODY = 256 * 1024;

    explicit SearchSuggestionClient(std::string origin);
    ~SearchSuggestionClient();
    SearchSuggestionClient(const SearchSuggestionClient&) = delete;
    SearchSuggestionClient& operator=(const SearchSuggestionClient&) = delete;

    /// The request's URL; `query` is encoded as one query value.
    [[nodiscard]] static std::string requestURL(std::string_view origin, std::string_view query);
    /// The strings of an answer of the expected shape; none for anything else (not JSON,
    /// another shape, nested deeper than any answer is).
    [[nodiscard]] static std::optional<std::vector<std::string>> parseAnswer(std::string_view body);
    /// Whether typed text holds user information: a word with ":" before an "@".
    [[nodiscard]] static bool holdsUserInformation(std::string_view text);

    /// Cancels the running request and asks for `query`'s suggestions. `completion` runs
    /// on the main queue with the answer's strings (all of them), unless the request is
    /// cancelled first or fails, or its answer is dropped. Nothing is sent, and nothing
    /// delivered, for text with user information.
    void fetch(const std::string& query, Completion completion);
    /// Cancels the running request; its answer is never delivered.
    void cancel();

private:
    class Delegate;

    std::string m_origin;
    std::shared_ptr<Delegate> m_delegate;
    std::shared_ptr<net::URLSession> m_session;
    std::shared_ptr<net::URLSessionDataTask> m_task;
};

} // namespace vorn
