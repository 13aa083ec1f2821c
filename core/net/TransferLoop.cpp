#include "core/net/TransferLoop.h"

#include "core/net/CurlShared.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vorn::net {

struct TransferLoop::State {
    using Clock = std::chrono::steady_clock;
    struct Timer {
        Clock::time_point when;
        TimerId id;
        std::function<void()> fire;
    };

    CURLM* multi = nullptr;
    // The sockets libcurl asks to watch, and the wake-up of `post` and `stop`.
    int epoll = -1;
    int wake = -1;
    // When libcurl wants to be called for its own time-outs; none while it waits for nothing.
    std::optional<Clock::time_point> curlDue;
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
    void wait();
    void act(curl_socket_t socket, int events);
    bool runPosted();
    void finishTransfers();
    void fireDueTimers();
    [[nodiscard]] int pollTimeoutMs() const;
    void wakeUp() const;

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* state, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* state);
};

TransferLoop::TransferLoop(std::string name, long maxConnectionsPerHost) : m_state(std::make_shared<State>()) {
    CurlShared::ensureInitialised();
    m_state->multi = curl_multi_init();
    curl_multi_setopt(m_state->multi, CURLMOPT_MAX_HOST_CONNECTIONS, maxConnectionsPerHost);
    // Each transfer gets a connection of its own: parts of one download must not share
    // one HTTP/2 connection, or they would share its bandwidth and its flow control.
    curl_multi_setopt(m_state->multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    // libcurl is told which sockets are ready, so a wake-up costs the transfers it concerns,
    // not every transfer of the loop.
    m_state->epoll = epoll_create1(EPOLL_CLOEXEC);
    m_state->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event wakeEvent{};
    wakeEvent.events = EPOLLIN;
    wakeEvent.data.fd = m_state->wake;
    epoll_ctl(m_state->epoll, EPOLL_CTL_ADD, m_state->wake, &wakeEvent);
    curl_multi_setopt(m_state->multi, CURLMOPT_SOCKETFUNCTION, &State::onSocket);
    curl_multi_setopt(m_state->multi, CURLMOPT_SOCKETDATA, m_state.get());
    curl_multi_setopt(m_state->multi, CURLMOPT_TIMERFUNCTION, &State::onTimer);
    curl_multi_setopt(m_state->multi, CURLMOPT_TIMERDATA, m_state.get());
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
    // Work already waiting has woken the loop, which takes all there is at once.
    const bool wasEmpty = m_state->posted.empty();
    m_state->posted.push_back(std::move(work));
    if (wasEmpty) {
        m_state->wakeUp();
    }
    return true;
}

void TransferLoop::stop() {
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping) {
            return;
        }
        m_state->stopping = true;
        m_state->wakeUp();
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
        if (curlDue && Clock::now() >= *curlDue) {
            curlDue.reset();
            int running = 0;
            curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
        }
        finishTransfers();
        fireDueTimers();
        bool workWaiting = false;
        {
            std::lock_guard lock(mutex);
            workWaiting = !posted.empty() || stopping;
        }
        if (!workWaiting) {
            wait();
        }
    }
    // Transfers still running belong to tasks that are gone with the session.
    for (auto& [easy, done] : transfers) {
        curl_multi_remove_handle(multi, easy);
    }
    transfers.clear();
    timers.clear();
    // Under the lock, so no waker holds the wake-up meanwhile. What libcurl calls from the
    // cleanup (the socket callback) only tells the watch; nothing may post to this loop:
    // it would wait forever.
    std::lock_guard lock(mutex);
    curl_multi_cleanup(multi);
    multi = nullptr;
    ::close(epoll);
    ::close(wake);
    epoll = -1;
    wake = -1;
}

void TransferLoop::State::wait() {
    int timeout = pollTimeoutMs();
    if (curlDue) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*curlDue - Clock::now());
        timeout = std::min<int>(timeout, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    }
    constexpr int MOST_EVENTS = 64;
    epoll_event events[MOST_EVENTS];
    const int ready = epoll_wait(epoll, events, MOST_EVENTS, timeout);
    for (int index = 0; index < ready; ++index) {
        if (events[index].data.fd == wake) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(wake, &count, sizeof(count));
            continue;
        }
        act(events[index].data.fd, static_cast<int>(events[index].events));
    }
}

void TransferLoop::State::act(curl_socket_t socket, int events) {
    int flags = 0;
    if (events & EPOLLIN) {
        flags |= CURL_CSELECT_IN;
    }
    if (events & EPOLLOUT) {
        flags |= CURL_CSELECT_OUT;
    }
    if (events & (EPOLLERR | EPOLLHUP)) {
        flags |= CURL_CSELECT_ERR;
    }
    int running = 0;
    curl_multi_socket_action(multi, socket, flags, &running);
    finishTransfers();
}

void TransferLoop::State::wakeUp() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake, &one, sizeof(one));
}

int TransferLoop::State::onSocket(CURL*, curl_socket_t socket, int what, void* state, void*) {
    auto& self = *static_cast<State*>(state);
    if (what == CURL_POLL_REMOVE) {
        epoll_ctl(self.epoll, EPOLL_CTL_DEL, socket, nullptr);
        return 0;
    }
    epoll_event event{};
    event.data.fd = socket;
    event.events = (what & CURL_POLL_IN ? EPOLLIN : 0U) | (what & CURL_POLL_OUT ? EPOLLOUT : 0U);
    if (epoll_ctl(self.epoll, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT) {
        epoll_ctl(self.epoll, EPOLL_CTL_ADD, socket, &event);
    }
    return 0;
}

int TransferLoop::State::onTimer(CURLM*, long timeoutMs, void* state) {
    auto& self = *static_cast<State*>(state);
    if (timeoutMs < 0) {
        self.curlDue.reset();
    } else {
        self.curlDue = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    return 0;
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
    // libcurl's own time-outs shorten the wait further (see `wait`).
    auto wait = std::chrono::milliseconds(1000);
    const auto now = Clock::now();
    for (const auto& timer : timers) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(timer.when - now);
        wait = std::min(wait, std::max(left, std::chrono::milliseconds(0)));
    }
    return static_cast<int>(wait.count());
}

} // namespace vorn::net
