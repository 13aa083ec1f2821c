/*
 * Requests search suggestions and delivers those of the latest request. `fetch` drops the previous
 * request, registers the completion with the delegate under the new task's identifier and then
 * starts the task. The delegate gathers the body piece by piece, and on completion `parseAnswer`
 * turns it into strings. The delegate's map decides what is delivered: a task without an entry
 * there is ignored.
 */
#include "core/browser/SearchSuggestionClient.h"

#include "core/foundation/PercentEncoding.h"

#include <nlohmann/json.hpp>

#include <map>

namespace vorn {
namespace {

// Answers are two levels deep (an array holding an array of strings); the limit leaves
// room for extra elements and keeps a hostile nesting from being built at all.
constexpr int MAX_DEPTH = 16;

} // namespace

// Holds the body and completion of each registered task. The map has no lock, so `add` and
// `forget` must be called on the main queue, where the session is set up to call back.
class SearchSuggestionClient::Delegate final : public net::URLSessionDelegate {
public:
    struct Pending {
        std::string body;
        bool tooLarge = false;
        Completion completion;
    };

    void add(net::TaskIdentifier identifier, Completion completion) {
        m_pending[identifier].completion = std::move(completion);
    }
    // Data or a completion that arrives later for this identifier finds no entry and is dropped.
    void forget(net::TaskIdentifier identifier) { m_pending.erase(identifier); }

    void didReceiveData(net::URLSession& /*session*/, net::URLSessionDataTask& task, std::string_view data) override {
        const auto found = m_pending.find(task.taskIdentifier());
        if (found == m_pending.end() || found->second.tooLarge) {
            return;
        }
        Pending& pending = found->second;
        // Checked before appending, so the stored body never exceeds 262144 bytes; an answer of
        // exactly that size still passes.
        if (pending.body.size() + data.size() > MAX_BODY) {
            // The entry stays until `didComplete` removes it, and the flag makes further data and
            // the final result be discarded.
            pending.tooLarge = true;
            pending.body.clear();
            task.cancel();
            return;
        }
        pending.body.append(data);
    }

    void didComplete(net::URLSession& /*session*/, net::URLSessionTask& task,
                     const std::optional<net::URLError>& error) override {
        const auto found = m_pending.find(task.taskIdentifier());
        if (found == m_pending.end()) {
            return;
        }
        // Moved out and erased before the completion runs, because the completion may call `fetch`
        // and so change the map.
        Pending pending = std::move(found->second);
        m_pending.erase(found);
        // On these paths the completion is not called at all, so a caller gets no signal of
        // failure.
        if (error || pending.tooLarge || pending.body.empty()) {
            return;
        }
        if (auto suggestions = parseAnswer(pending.body)) {
            pending.completion(std::move(*suggestions));
        }
    }

private:
    std::map<net::TaskIdentifier, Pending> m_pending;
};

SearchSuggestionClient::SearchSuggestionClient(std::string origin)
    : m_origin(std::move(origin)), m_delegate(std::make_shared<Delegate>()) {
    net::URLSessionConfiguration configuration;
    configuration.networkThreads = 1;
    m_session = net::URLSession::make(std::move(configuration), m_delegate, Queue::main());
}

SearchSuggestionClient::~SearchSuggestionClient() {
    m_session->invalidateAndCancel();
}

std::string SearchSuggestionClient::requestURL(std::string_view origin, std::string_view query) {
    return std::string(origin) + "/complete/search?client=firefox&q=" + encodeQueryItemValue(query);
}

std::optional<std::vector<std::string>> SearchSuggestionClient::parseAnswer(std::string_view body) {
    bool tooDeep = false;
    const nlohmann::json::parser_callback_t limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t event,
                                                                    nlohmann::json& /*parsed*/) {
        const bool opens =
            event == nlohmann::json::parse_event_t::array_start || event == nlohmann::json::parse_event_t::object_start;
        // The outermost array has depth 0, so 16 nested levels pass and a 17th is refused.
        // Returning false just discards that value while parsing goes on, hence the flag to reject
        // the whole answer.
        if (opens && depth >= MAX_DEPTH) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    const auto answer = nlohmann::json::parse(body.begin(), body.end(), limitDepth, /*allow_exceptions=*/false);
    // Malformed JSON throws nothing here but yields a discarded value, which is no array. The size
    // test must precede `answer[1]`, as a constant array does not check its index.
    if (tooDeep || !answer.is_array() || answer.size() < 2 || !answer[1].is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> suggestions;
    suggestions.reserve(answer[1].size());
    // `["ca",["cat","car"]]` gives "cat" and "car". One element that is no string rejects the
    // whole answer, while an empty inner array is a valid, empty result.
    for (const auto& element : answer[1]) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        suggestions.push_back(element.get<std::string>());
    }
    return suggestions;
}

bool SearchSuggestionClient::holdsUserInformation(std::string_view text) {
    std::size_t wordStart = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            wordStart = index + 1;
        } else if (c == '@' && text.substr(wordStart, index - wordStart).find(':') != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

void SearchSuggestionClient::fetch(const std::string& query, Completion completion) {
    // Runs before the check below, so text that is not sent still ends the previous request.
    cancel();
    if (holdsUserInformation(query)) {
        return;
    }
    net::URLRequest request;
    request.url = requestURL(m_origin, query);
    m_task = m_session->dataTask(std::move(request));
    // Registered before `resume`, so that the entry exists when the first callback arrives.
    m_delegate->add(m_task->taskIdentifier(), std::move(completion));
    m_task->resume();
}

void SearchSuggestionClient::cancel() {
    if (m_task) {
        // Forgotten before the task is cancelled, so the cancellation cannot reach the completion.
        // For a task that has already completed, the entry is gone and erasing does nothing.
        m_delegate->forget(m_task->taskIdentifier());
        m_task->cancel();
        m_task.reset();
    }
}

} // namespace vorn
