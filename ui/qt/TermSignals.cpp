/*
 * Turns the termination signals into a Qt signal: the handler writes one byte into a global
 * non-blocking pipe, because a handler can reach no object, and a socket notifier on the pipe's
 * read end wakes the Qt loop, which drains the pipe and emits Received.
 */
#include "ui/qt/TermSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

CTermSignals::CTermSignals() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the default actions stay
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Drains the pipe until it is empty, so several signals that arrive together give one
        // Received.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        emit Received();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

CTermSignals::~CTermSignals() {
    if (!m_notifier) {
        return;
    }
    for (const int signal : kSignals) {
        ::signal(signal, SIG_DFL);
    }
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    // The pipe is marked closed, so a later CTermSignals starts afresh.
    g_pipe[0] = g_pipe[1] = -1;
}
