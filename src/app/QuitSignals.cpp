#include "QuitSignals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1}; // [0] read by the message loop, [1] written by the handler

std::function<void(int)>& quitCallback() {
    static std::function<void(int)> callback;
    return callback;
}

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

// Time the clean end has after the first signal before the process ends
// without it.
constexpr int kEndGuardMs = 4000;

void startEndGuard() {
    static bool started = false;
    if (started) return;
    started = true;
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kEndGuardMs));
        // Only async-signal-safe calls: the main thread may be anywhere.
        static const char text[] = "nardex: fin forcée après le signal\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof(text) - 1);
        ::_exit(3);
    }).detach();
}

} // namespace

bool InstallQuitSignals(std::function<void(int signal)> onSignal) {
    quitCallback() = std::move(onSignal);
    if (g_fds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) return false;
        ::fcntl(g_fds[1], F_SETFL, ::fcntl(g_fds[1], F_GETFL) | O_NONBLOCK);
        auto* notifier = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char c = 0;
            if (::read(g_fds[0], &c, 1) != 1) return;
            const int sig = int(c);
            // The next one of the same kind does not wait for the clean end,
            // and the clean end itself has a few seconds at most.
            ::signal(sig, SIG_DFL);
            startEndGuard();
            // A copy: the callback may install another one while it runs.
            const std::function<void(int)> onSignal = quitCallback();
            if (onSignal) onSignal(sig);
        });
    }
    return catchSignal(SIGTERM) && catchSignal(SIGINT);
}

void RejectModalDialogs() {
    for (int guard = 0; guard < 100; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dlg = qobject_cast<QDialog*>(modal))
            dlg->done(QDialog::Rejected);
        else
            modal->hide();
    }
}
