// VornShareServe <root folder>: serves the folder with the file-sharing server on
// 127.0.0.1 and a port the system picks, for the sharing page's browser test. Prints one
// line "listening 127.0.0.1:<port>" on stdout, then serves until SIGTERM or SIGINT
// arrives or stdin reaches its end; then stops the server and exits 0.

#include "core/files/FileShareServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

// Blocks until a stop signal arrives or stdin ends.
void waitForTheEnd(int signals) {
    std::array<pollfd, 2> watched{pollfd{signals, POLLIN, 0}, pollfd{STDIN_FILENO, POLLIN, 0}};
    while (true) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[0].revents != 0) {
            return;
        }
        if (watched[1].revents != 0) {
            std::array<char, 4096> ignored{};
            if (::read(STDIN_FILENO, ignored.data(), ignored.size()) <= 0) {
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: VornShareServe <root folder>\n";
        return 2;
    }
    // Blocked before any thread starts, so that every thread leaves the signals to the signalfd.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signals = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signals < 0) {
        std::perror("signalfd");
        return 1;
    }

    vorn::FileShareServer server{std::filesystem::path(argv[1])};
    server.setPorts({0});
    if (!server.start("127.0.0.1")) {
        std::cerr << "VornShareServe: cannot serve " << argv[1] << "\n";
        return 1;
    }
    std::cout << "listening " << server.servedHost() << std::endl;
    waitForTheEnd(signals);
    server.stop();
    ::close(signals);
    return 0;
}
