#pragma once
// Watches a link while it waits for the answers of a text of several statements. MariaDB can end
// such a text without its last answers: a KILL QUERY that lands between two of its statements
// leaves the text's last answer announcing more, and nothing follows. The link would then wait
// for its read timeout (minutes), its session and the run lock it holds still open. Once no
// answer has come for `quiet`, the watch asks the server, on a session of its own with the
// link's settings, what the link's session is doing; a session idle for `quiet` or longer while
// its answer is still awaited has nothing more to send, and the watch ends the wait
// (TLinkInterrupt): the link fails at once as a lost link, and Stalled() says why. A server that
// is still working on the text (a slow probe) is left alone, and asked again a while later.
// Nothing is sent on another session before the first `quiet` without an answer.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "db/DbLink.h"
#include "db/LinkInterrupt.h"

namespace tarvik {

class TStallWatch {
public:
    // Made on the link's thread, with the link open, just before the text is sent.
    TStallWatch(const TDbLink& link, std::chrono::seconds quiet);
    ~TStallWatch();
    TStallWatch(const TStallWatch&) = delete;
    TStallWatch& operator=(const TStallWatch&) = delete;

    // An answer came: the quiet time starts again.
    void Answered();
    // The link's thread is done with the text: the watch stops, and leaves the link alone.
    void Finished();
    // The watch ended the wait: for how many seconds the server's session had been idle then.
    std::optional<unsigned> Stalled() const;

    static constexpr std::chrono::seconds kDefaultQuiet{15};

private:
    void Watch();
    // How long the link's session has been idle, as the server says; nullopt while it works,
    // or when the watch cannot ask.
    std::optional<unsigned> IdleSeconds();

    TConnectionParameters parameters_;
    unsigned long sessionId_ = 0;
    std::chrono::seconds quiet_;
    TLinkInterrupt interrupt_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point lastAnswer_;
    uint64_t answers_ = 0;
    bool finished_ = false;
    std::optional<unsigned> stalled_;
    std::thread thread_;
};

}  // namespace tarvik
