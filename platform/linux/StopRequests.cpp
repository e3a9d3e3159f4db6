#include "platform/StopRequests.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tarvik {
namespace {

volatile sig_atomic_t requested = 0;  // the signal that asked, 0 for none
// A byte is written here when a request comes (write is safe in a signal handler): a watcher
// thread polls the other end. -1 while no TStopRequests lives.
int wakeRead = -1;
volatile sig_atomic_t wakeWrite = -1;
struct sigaction previousInterrupt, previousTerminate;

extern "C" void OnStopSignal(int signal) {
    requested = signal;
    if (wakeWrite >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, "!", 1);
        errno = saved;
    }
    // The next one ends the program, as it always would.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(SIGINT, &defaults, nullptr);
    sigaction(SIGTERM, &defaults, nullptr);
}

}  // namespace

TStopRequests::TStopRequests() {
    requested = 0;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = wake[0];
        wakeWrite = wake[1];
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

TStopRequests::~TStopRequests() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    const int write = wakeWrite;
    wakeWrite = -1;
    if (write >= 0) ::close(write);
    if (wakeRead >= 0) ::close(wakeRead);
    wakeRead = -1;
}

bool TStopRequests::Requested() const { return requested != 0; }

int TStopRequests::ExitStatus() const { return requested == SIGINT ? 130 : 143; }

void TStopRequests::Stopped() {}

struct TStopInterrupt::TWatcher {
    int quit[2] = {-1, -1};  // written by the destructor
    std::atomic<bool> done{false};
    std::thread thread;
};

TStopInterrupt::TStopInterrupt(const TStopRequests&, std::function<void()> interrupt)
    : watcher_(std::make_unique<TWatcher>()) {
    if (::pipe2(watcher_->quit, O_CLOEXEC) != 0) watcher_->quit[0] = watcher_->quit[1] = -1;
    const int quit = watcher_->quit[0];
    watcher_->thread = std::thread([quit, &done = watcher_->done, interrupt = std::move(interrupt)] {
        // The wake byte is left in the pipe: a later watcher sees the request too.
        pollfd fds[2] = {{wakeRead, POLLIN, 0}, {quit, POLLIN, 0}};
        // Without its pipes it looks every tenth of a second instead.
        const int timeout = wakeRead >= 0 && quit >= 0 ? -1 : 100;
        while (!done) {
            if (requested != 0) {
                interrupt();
                return;
            }
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
            if (fds[1].revents != 0) return;
        }
    });
}

TStopInterrupt::~TStopInterrupt() {
    watcher_->done = true;
    if (watcher_->quit[1] >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(watcher_->quit[1], "q", 1);
    }
    watcher_->thread.join();
    for (const int fd : watcher_->quit)
        if (fd >= 0) ::close(fd);
}

}  // namespace tarvik
