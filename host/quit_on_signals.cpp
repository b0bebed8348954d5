/*
 * Carries a signal out of its handler into the Qt event loop through a socket pair, whose ends are
 * global because a handler receives no object. As those ends are shared, only one instance may
 * exist at a time.
 */
#include "quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace salary::host {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};

extern "C" void writeSignal(int signal) {
    // write may change errno under the code the signal interrupted, so it is put back.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so a full buffer cannot stall the handler and the draining read ends when
    // empty. On failure notifier_ stays null and the signals keep their handling.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::takeSignal);
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals() {
    if (!notifier_)
        return;
    // The handlers go before the descriptors close, so none writes to a closed one.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void QuitOnSignals::takeSignal() {
    char byte = 0;
    while (::read(pipeEnds[1], &byte, 1) == 1) {
    }
    QCoreApplication::quit();
}

}  // namespace salary::host
