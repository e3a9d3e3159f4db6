#pragma once
// Ending, from another thread, a call that waits on the main connection's link: a statement the
// server holds (GET_LOCK waiting for another run's lock) until something outside the link
// tells it to stop. The server is told first (KILL QUERY for the link's session, over a session
// of its own with the same settings), so that it stops waiting too and never hands the statement
// what it waited for; when the call has not come back shortly after, the link's socket is shut
// down, which ends the call on this side whatever the server does.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "db/DbLink.h"

namespace tarvik {

class TLinkInterrupt {
public:
    // Made on the link's own thread, with the link open, before the call is made.
    explicit TLinkInterrupt(const TDbLink& link);
    TLinkInterrupt(const TLinkInterrupt&) = delete;
    TLinkInterrupt& operator=(const TLinkInterrupt&) = delete;

    // From another thread, at most once: ends the call. Returns once the call has come back or
    // the socket is shut down.
    void Interrupt();
    // On the link's thread, once the call came back (and before anything can close the link):
    // Interrupt leaves the socket alone from now on.
    void Returned();
    // Interrupt was called: the call's failure, if it failed, is that.
    bool Interrupted() const;

    // How long Interrupt waits for the call to come back after the server was told.
    static constexpr std::chrono::milliseconds kGrace{500};
    // How long the session that tells the server may take to connect and to be answered.
    static constexpr unsigned kTellSeconds = 2;

private:
    TConnectionParameters parameters_;
    unsigned long sessionId_ = 0;
    unsigned long long socket_ = 0;
    bool hasSocket_ = false;
    mutable std::mutex mutex_;
    std::condition_variable returnedChanged_;
    bool returned_ = false;
    bool interrupted_ = false;
};

}  // namespace tarvik
