#pragma once

#include <csignal>

#include <QObject>
#include <QSocketNotifier>

// Delivery of the service manager's requests to a running service: SIGTERM (and SIGINT) ask it to stop,
// SIGUSR1 to pause, SIGUSR2 to continue. The signal handler only records the request and writes its number
// into a pipe; the requests then arrive on the program's event loop, one at a time.
namespace qxs::service {

inline constexpr int kPauseSignal = SIGUSR1;
inline constexpr int kContinueSignal = SIGUSR2;

// True once a stop signal has arrived (safe to call from any thread).
bool stopSignalReceived();

class ServiceSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per process.
    ServiceSignals();
    ~ServiceSignals() override;

signals:
    void stopRequested();
    void pauseRequested();
    void continueRequested();

private:
    void readSignals();
    QSocketNotifier *notifier_ = nullptr;
};

}  // namespace qxs::service
