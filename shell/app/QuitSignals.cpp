/*
 * Carries a signal's number through a pipe from the handler, which may call only async-signal-safe
 * functions, to the event loop, where Qt signals can be emitted.
 */
#include "shell/app/QuitSignals.h"

#include "core/foundation/Debug.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vorn::shell {
namespace {

int pipeEnds[2] = {-1, -1};
constexpr int HANDLED[] = {SIGTERM, SIGINT};

extern "C" void onQuitSignal(int number) {
    // write may change errno, and the interrupted code may still have to read its own value.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the read in drain
    // returns -1 once the pipe is empty instead of hanging the GUI thread.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        Debug::log("Could not create the signal pipe; SIGTERM and SIGINT end the process at once");
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    // The handlers go in last, when the pipe they write to exists.
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : HANDLED) {
        ::sigaction(number, &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (!m_notifier) {
        return;
    }
    // The default handlers come back before the pipe closes, so that no handler writes to a closed
    // descriptor.
    for (const int number : HANDLED) {
        std::signal(number, SIG_DFL);
    }
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitSignals::drain() {
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        // Each byte is one signal: SIGTERM, 15 on Linux, is emitted as received(15).
        for (ssize_t index = 0; index < count; ++index) {
            emit received(bytes[index]);
        }
    }
}

} // namespace vorn::shell
