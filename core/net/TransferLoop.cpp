#include "core/net/TransferLoop.h"

#include "core/net/CurlShared.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>

namespace vorn::net {

struct TransferLoop::State {
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Clock::time_point when;
        TimerId id;
        std::function<void()> fire;
    };

    CURLM* multi = nullptr;
    std::thread thread;
    std::thread::id threadId;

    // Guards `posted` and `stopping`, and every use of `multi` off the loop thread: those
    // wake it only while holding the lock and only before `stopping` is set, and the loop
    // thread cleans the handle up under the lock after it has seen `stopping`, so a wake
    // never reaches a handle that is gone.
    std::mutex mutex;
    std::vector<std::function<void()>> posted;
    bool stopping = false;

    // Loop thread only.
    std::unordered_map<CURL*, Done> transfers;
    std::vector<Timer> timers;
    TimerId lastTimerId = 0;

    void run();
    bool runPosted();
    void finishTransfers();
    void fireDueTimers();
    [[nodiscard]] int pollTimeoutMs() const;
};

TransferLoop::TransferLoop(std::string name, long maxConnectionsPerHost) : m_state(std::make_shared<State>()) {
    CurlShared::ensureInitialised();
    m_state->multi = curl_multi_init();
    curl_multi_setopt(m_state->multi, CURLMOPT_MAX_HOST_CONNECTIONS, maxConnectionsPerHost);
    // Each transfer gets a connection of its own: parts of one download must not share
    // one HTTP/2 connection, or they would share its bandwidth and its flow control.
    curl_multi_setopt(m_state->multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    // The thread holds the state, so it may outlive this handle when stopped from within.
    m_state->thread = std::thread([state = m_state, name = std::move(name)] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        state->run();
    });
    m_state->threadId = m_state->thread.get_id();
}

TransferLoop::~TransferLoop() {
    stop();
}

bool TransferLoop::post(std::function<void()> work) {
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping) {
        return false;
    }
    m_state->posted.push_back(std::move(work));
    curl_multi_wakeup(m_state->multi);
    return true;
}

void TransferLoop::stop() {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping) {
            return;
        }
        m_state->stopping = true;
        curl_multi_wakeup(m_state->multi);
    }
    if (isCurrent()) {
        m_state->thread.detach();
    } else if (m_state->thread.joinable()) {
        m_state->thread.join();
    }
}

bool TransferLoop::isCurrent() const {
    return std::this_thread::get_id() == m_state->threadId;
}

bool TransferLoop::add(CURL* easy, Done done) {
    if (curl_multi_add_handle(m_state->multi, easy) != CURLM_OK) {
        return false;
    }
    m_state->transfers[easy] = std::move(done);
    return true;
}

void TransferLoop::remove(CURL* easy) {
    if (m_state->transfers.erase(easy) > 0) {
        curl_multi_remove_handle(m_state->multi, easy);
    }
}

TransferLoop::TimerId TransferLoop::schedule(std::chrono::milliseconds delay, std::function<void()> fire) {
    const auto id = ++m_state->lastTimerId;
    m_state->timers.push_back({State::Clock::now() + delay, id, std::move(fire)});
    return id;
}

void TransferLoop::cancelTimer(TimerId id) {
    std::erase_if(m_state->timers, [id](const State::Timer& timer) { return timer.id == id; });
}

void TransferLoop::State::run() {
    while (runPosted()) {
        int running = 0;
        curl_multi_perform(multi, &running);
        finishTransfers();
        fireDueTimers();
        bool workWaiting = false;
        {
            std::lock_guard lock(mutex);
            workWaiting = !posted.empty() || stopping;
        }
        if (!workWaiting) {
            curl_multi_poll(multi, nullptr, 0, pollTimeoutMs(), nullptr);
        }
    }
    // Transfers still running belong to tasks that are gone with the session.
    for (auto& [easy, done] : transfers) {
        curl_multi_remove_handle(multi, easy);
    }
    transfers.clear();
    timers.clear();
    // Under the lock, so no waker holds the handle meanwhile. Nothing libcurl calls from
    // the cleanup (no multi callback is set) may post to this loop: it would wait forever.
    std::lock_guard lock(mutex);
    curl_multi_cleanup(multi);
    multi = nullptr;
}

bool TransferLoop::State::runPosted() {
    std::vector<std::function<void()>> work;
    bool stop = false;
    {
        std::lock_guard lock(mutex);
        work.swap(posted);
        stop = stopping;
    }
    for (auto& item : work) {
        item();
    }
    return !stop;
}

void TransferLoop::State::finishTransfers() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        auto found = transfers.find(easy);
        curl_multi_remove_handle(multi, easy);
        if (found == transfers.end()) {
            continue;
        }
        auto done = std::move(found->second);
        transfers.erase(found);
        done(result);
    }
}

void TransferLoop::State::fireDueTimers() {
    const auto now = Clock::now();
    std::vector<std::function<void()>> due;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->when <= now) {
            due.push_back(std::move(it->fire));
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& fire : due) {
        fire();
    }
}

int TransferLoop::State::pollTimeoutMs() const {
    // libcurl shortens the wait to its own timers; ours bound it from above.
    auto wait = std::chrono::milliseconds(1000);
    const auto now = Clock::now();
    for (const auto& timer : timers) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(timer.when - now);
        wait = std::min(wait, std::max(left, std::chrono::milliseconds(0)));
    }
    return static_cast<int>(wait.count());
}

} // namespace vorn::net
