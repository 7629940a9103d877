/*
 * Turns POSIX signals into Qt signals by way of a pipe. The handler writes the signal number as
 * one byte, and a notifier in the event loop reads it back and emits the matching request. The
 * pipe and the stop flag live at file scope because a handler gets no object, so one
 * ServiceSignals may exist at a time.
 */
#include "service/service_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace qxs::service {
namespace {

std::atomic<bool> g_stopReceived{false};
int g_pipe[2] = {-1, -1};

// Interrupts arbitrary code, so it does no locking or allocation and puts errno back for a caller
// that was about to read it.
void onSignal(int number) {
    const int savedErrno = errno;
    if (number == SIGTERM || number == SIGINT) g_stopReceived.store(true);
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

constexpr int kHandledSignals[] = {SIGTERM, SIGINT, kPauseSignal, kContinueSignal};

}  // namespace

bool stopSignalReceived() {
    return g_stopReceived.load();
}

ServiceSignals::ServiceSignals() {
    if (g_pipe[0] >= 0) throw std::logic_error("service signals are already installed");
    // Non-blocking at both ends: a full pipe cannot hang the handler, and readSignals ends its
    // loop once the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kHandledSignals) ::sigaction(number, &action, nullptr);
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ServiceSignals::readSignals);
}

ServiceSignals::~ServiceSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default handling returns before the pipe closes, so onSignal no longer runs when the
    // descriptors go.
    for (const int number : kHandledSignals) ::sigaction(number, &action, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ServiceSignals::readSignals() {
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        if (byte == SIGTERM || byte == SIGINT)
            emit stopRequested();
        else if (byte == kPauseSignal)
            emit pauseRequested();
        else if (byte == kContinueSignal)
            emit continueRequested();
    }
}

}  // namespace qxs::service
