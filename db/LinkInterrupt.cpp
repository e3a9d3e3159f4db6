/*
 * Implements the interrupt. The constructor records the link's session id and socket while the
 * link is open. Interrupt sets interrupted_ once under the mutex, asks the server to kill the
 * running query over a side session, and then waits up to kGrace for Returned before it shuts the
 * socket down. The two threads share returned_ through the mutex and the condition variable, so a
 * call that comes back before or during the grace keeps its socket.
 */
#include "db/LinkInterrupt.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <mysql.h>

#include <string>

#include "client/Session.h"
#include "db/Messages.h"
#include "platform/Conversions.h"

namespace tarvik {

TLinkInterrupt::TLinkInterrupt(const TDbLink& link) : parameters_(link.parameters) {
    if (st_mysql* handle = link.Handle()) {
        sessionId_ = mysql_thread_id(handle);
        const my_socket socket = mysql_get_socket(handle);
#ifdef _WIN32
        hasSocket_ = socket != INVALID_SOCKET;
#else
        hasSocket_ = socket >= 0;
#endif
        socket_ = static_cast<unsigned long long>(socket);
    }
}

void TLinkInterrupt::Interrupt() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A second call, or a call after Returned, does nothing. The flag is set before the slow
        // side session, so Interrupted() already reports it while the kill is on its way.
        if (returned_ || interrupted_) return;
        interrupted_ = true;
    }
    if (sessionId_ != 0) {
        // The link's own account may end its own sessions' statements; whatever goes wrong here,
        // the socket below still ends the call on this side.
        try {
            if (const TConnectionHandle teller = OpenSession(SideSessionParametersOf(parameters_, kTellSeconds)))
                mysql_query(teller.get(), ("KILL QUERY " + std::to_string(sessionId_)).c_str());
        } catch (const std::exception&) {
        }
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // wait_for returns the predicate's last value: true means Returned came within the grace.
    if (returnedChanged_.wait_for(lock, kGrace, [this] { return returned_; }) || !hasSocket_) return;
#ifdef _WIN32
    ::shutdown(static_cast<SOCKET>(socket_), SD_BOTH);
#else
    ::shutdown(static_cast<int>(socket_), SHUT_RDWR);
#endif
}

void TLinkInterrupt::Returned() {
    const std::lock_guard<std::mutex> lock(mutex_);
    returned_ = true;
    returnedChanged_.notify_all();
}

bool TLinkInterrupt::Interrupted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return interrupted_;
}

}  // namespace tarvik
