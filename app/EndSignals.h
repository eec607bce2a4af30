#pragma once
// An orderly end on SIGTERM, SIGINT and SIGHUP (a logout, a shutdown,
// systemctl, Ctrl+C). The handler does only what a signal handler may: it
// notes the signal and wakes an eventfd; a socket notifier on the interface
// thread then calls `end`, which closes the program as its window's close
// would. A second of these signals ends the program at once, as if it were
// not handled. One instance per process, made on the interface thread.

#include <QObject>
#include <functional>

class QSocketNotifier;

class EndSignals : public QObject {
  public:
    explicit EndSignals(std::function<void()> end);
    // Gives the signals back their former handling.
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The first signal received, 0 while none.
    static int Received();

  private:
    std::function<void()> end_;
    QSocketNotifier* notifier_ = nullptr;
};
