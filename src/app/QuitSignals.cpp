#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1}; // [0] read by the message loop, [1] written by the handler

void onSignalHandler(int sig) {
    const int saved = errno;
    const char c = char(sig);
    // Nothing but async-signal-safe calls here.
    [[maybe_unused]] const ssize_t n = ::write(g_fds[1], &c, 1);
    errno = saved;
}

bool catchSignal(int sig) {
    struct sigaction sa = {};
    sa.sa_handler = onSignalHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    return ::sigaction(sig, &sa, nullptr) == 0;
}

} // namespace

bool InstallQuitSignals(std::function<void(int signal)> onSignal) {
    if (g_fds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) return false;
        ::fcntl(g_fds[1], F_SETFL, ::fcntl(g_fds[1], F_GETFL) | O_NONBLOCK);
        auto* notifier = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
            char c = 0;
            if (::read(g_fds[0], &c, 1) != 1) return;
            const int sig = int(c);
            // The next one of the same kind does not wait for the clean end.
            ::signal(sig, SIG_DFL);
            if (onSignal) onSignal(sig);
        });
    }
    return catchSignal(SIGTERM) && catchSignal(SIGINT);
}
