#include "app/EndSignals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

// Shared with the handler, so lock-free.
std::atomic<int> gWake{-1};     // the eventfd, -1 while no instance lives
std::atomic<int> gReceived{0};  // the first signal
static_assert(std::atomic<int>::is_always_lock_free);

std::array<struct sigaction, kEndSignals.size()> gFormer{};

void OnEndSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    if (!gReceived.compare_exchange_strong(none, signal)) {
        // The end is under way and asked for again: now. The signal is
        // blocked while its handler runs, so it comes again on return.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    } else if (const int fd = gWake.load(); fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    }
    errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals(std::function<void()> end) : end_(std::move(end)) {
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        // Without it the signals keep their default: the program ends at once.
        std::perror("EndSignals: eventfd");
        return;
    }
    gReceived = 0;
    gWake = fd;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this, fd] {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
        std::printf("%s:%d signal %d: ending\n", "EndSignals", __LINE__, Received());
        end_();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        sigaction(kEndSignals[i], &action, &gFormer[i]);
    }
}

EndSignals::~EndSignals() {
    const int fd = gWake.exchange(-1);
    if (fd < 0) {
        return;
    }
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
        sigaction(kEndSignals[i], &gFormer[i], nullptr);
    }
    delete notifier_;
    close(fd);
}

int EndSignals::Received() {
    return gReceived.load();
}
