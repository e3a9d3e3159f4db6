#include "platform/StopRequests.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace tarvik {
namespace {

std::atomic<DWORD> requested{~DWORD(0)};  // the console event that asked, ~0 for none

// The system runs the console handler on a thread of its own, which may still wait on these
// after the TStopRequests that installed it is gone (removing a handler does not wait for a
// call in progress). So they are made once and live as long as the process: a handle closed
// under that thread's feet could be given to something else by then.
struct TEvents {
    HANDLE stopped = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);    // the command has stopped
    HANDLE requestCame = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // for TStopInterrupt
};
const TEvents& Events() {
    static const TEvents events;
    return events;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            DWORD none = ~DWORD(0);
            // A second request goes on to the system's own handling, which ends the program.
            if (!requested.compare_exchange_strong(none, event)) return FALSE;
            const TEvents& events = Events();
            if (events.requestCame) ::SetEvent(events.requestCame);
            // The system ends the program as soon as this returns from a close, a log-off or a
            // shut-down: wait (a few seconds at most) for the command to stop first.
            if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && events.stopped)
                ::WaitForSingleObject(events.stopped, 4500);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

TStopRequests::TStopRequests() {
    const TEvents& events = Events();
    requested = ~DWORD(0);
    if (events.stopped) ::ResetEvent(events.stopped);
    if (events.requestCame) ::ResetEvent(events.requestCame);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

TStopRequests::~TStopRequests() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    Stopped();
}

bool TStopRequests::Requested() const { return requested != ~DWORD(0); }

int TStopRequests::ExitStatus() const { return requested == CTRL_C_EVENT ? 130 : 143; }

void TStopRequests::Stopped() {
    if (const HANDLE stopped = Events().stopped) ::SetEvent(stopped);
}

struct TStopInterrupt::TWatcher {
    HANDLE quit = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set by the destructor
    std::atomic<bool> done{false};
    std::thread thread;
};

TStopInterrupt::TStopInterrupt(const TStopRequests&, std::function<void()> interrupt)
    : watcher_(std::make_unique<TWatcher>()) {
    watcher_->thread = std::thread([&watcher = *watcher_, interrupt = std::move(interrupt)] {
        const HANDLE both[2] = {Events().requestCame, watcher.quit};
        for (;;) {
            if (requested != ~DWORD(0)) {
                interrupt();
                return;
            }
            if (watcher.done) return;
            // Without its events it looks every tenth of a second instead.
            const DWORD woken = both[0] && both[1] ? ::WaitForMultipleObjects(2, both, FALSE, INFINITE) : WAIT_FAILED;
            if (woken == WAIT_FAILED) ::Sleep(100);
        }
    });
}

TStopInterrupt::~TStopInterrupt() {
    watcher_->done = true;
    if (watcher_->quit) ::SetEvent(watcher_->quit);
    watcher_->thread.join();
    if (watcher_->quit) ::CloseHandle(watcher_->quit);
}

}  // namespace tarvik
