#pragma once
// The server's side of a whole run, read from bytes, played by a loopback server to the real
// client library under the program's data layer and run: the fuzz target fuzz_server_answers
// plays its inputs, and the run's tests replay what it found, through the same code.
//
// The bytes: a header, then one answer per statement the client sends, in order, each a kind
// byte and its fields. Where the bytes run out every further statement gets the answer a sound
// server gives (the "proper" answer: the branch of the header's products, with the lock free and
// every INSERT stored), so every input makes a whole run, and a short one differs from a clean
// run only where it says so.
//
//   header   mode (bit 0: in flights; bits 1-3: products per flight - 1), product count (mod 8),
//            mask of the products that already have their row (bit p-1 for product p),
//            greeting flags, then the greeting's fields that the flags ask for (below)
//   answer   kind byte (mod 8), then:
//            0 proper                  the sound server's answer
//            1 OK                      rows changed (a byte; 0xFB-0xFF: 8 bytes follow), last
//                                      insert id (a byte), status
//            2 ERR                     number (2 bytes), message (a byte: one of a few texts);
//                                      number 65535, a progress report, closes the link after it
//            3 result                  column count (mod 6; none makes it an OK), each column's
//                                      type, character set and name (a byte: one of a few
//                                      names), row count (mod 6), each
//                                      value (a byte: 0xFF NULL, 0xFE a length byte and that many
//                                      raw bytes, else one of a few texts), status
//            4 proper, own status      the sound answer with the status word in the 2 bytes
//                                      that follow
//            5 raw                     a length byte and that many bytes, sent as one packet;
//                                      then the link is closed
//            6 hang up                 the link is closed instead of an answer
//            7 bare EOF                an EOF packet (2 status bytes) where an answer belongs;
//                                      then the link is closed
//   status   a byte: 0, the sound status (more results announced while statements of the text
//            remain); otherwise two raw bytes follow, the status word as sent
//
// Greeting flags: bit 0 capabilities XOR 4 bytes (the 4.1 protocol is always offered, and results
// go without the EOF after their columns when both sides offer that); bit 1 status (2 bytes);
// bit 2 character set (a byte); bit 3 server version (a byte: one of a few); bit 4 the login
// refused (ERR, 2 bytes of number); bit 5 the login's OK status (2 bytes); bit 6 an
// authentication switch before the OK.
//
// A reply to a text ends at its first answer that announces no more, or at an ERR, as a
// server's does; an answer that still announces more after the text's last statement takes the
// next answer of the bytes as an extra one (a proper answer there, or the bytes' end, closes the
// link). The server never leaves the client waiting: whatever would, closes the link instead.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvik::test {

struct TServerAnswer {
    enum class TKind { Proper, Ok, Error, Result, ProperOwnStatus, Raw, HangUp, BareEof };
    struct TColumn {
        std::string name;
        unsigned char type = 253;
        unsigned charset = 8;
    };
    TKind kind = TKind::Proper;
    uint64_t changed = 0;
    uint64_t insertId = 0;
    std::optional<unsigned> status;  // as sent; none: the sound one
    unsigned errorNumber = 0;
    std::string message;
    std::vector<TColumn> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::string raw;
};

struct TServerSide {
    bool inFlights = false;
    unsigned flightProducts = 1;
    unsigned products = 0;    // produto lists 1 to this
    unsigned presentMask = 0;  // bit p-1: product p already has the branch's row
    uint32_t capabilities = 0;
    unsigned greetingStatus = 0x0002;
    unsigned characterSet = 8;
    std::string version;
    std::optional<unsigned> loginRefused;  // the ERR's number
    unsigned loginStatus = 0x0002;
    bool authSwitch = false;
    std::vector<TServerAnswer> answers;
};

// Reads the bytes as above; any bytes read as some server side.
TServerSide ReadServerSide(std::string_view bytes);

// What the server did in one session, as it counts it.
struct TServerTally {
    unsigned sessions = 0;
    // INSERTs the server answered with an OK of one row changed: the rows it says it stored.
    uint64_t insertsStored = 0;
    std::vector<std::string> received;  // the texts of the statements, in order
};

// A loopback listener on 127.0.0.1 that plays a server side to each client, one at a time, on
// a thread of its own.
class TServerSidePlayer {
public:
    TServerSidePlayer();  // throws std::runtime_error when it cannot listen
    ~TServerSidePlayer();
    TServerSidePlayer(const TServerSidePlayer&) = delete;
    TServerSidePlayer& operator=(const TServerSidePlayer&) = delete;

    unsigned Port() const { return port_; }
    // Plays `side` to the clients from now on, with a fresh tally.
    void Play(const TServerSide& side);
    // The tally once every session so far has ended (the client hung up or quit), waiting for
    // that at most a few seconds.
    TServerTally Tally();

private:
    void Serve(int client);

    int socket_ = -1;
    unsigned port_ = 0;
    std::mutex mutex_;
    std::condition_variable idle_;
    bool busy_ = false;
    TServerSide side_;
    TServerTally tally_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// One run of the program (the window's sequence, or flights as tarvik-admin runs them) against
// the player playing `bytes`, and what came of it.
struct TPlayedRun {
    bool finished = false;  // the run ended normally
    std::string error;      // the message of the program error it ended with
    int rowsPosted = 0;     // the rows the run counted as inserted
    TServerTally tally;
    // The first promise the run broke, "" when none: it ends normally or with one of the
    // program's errors, never counts a row the server did not report stored, and a run that
    // ends normally counts every one that it did; a run that lost track of its answers closes
    // its link.
    std::string broken;
};
TPlayedRun PlayRun(TServerSidePlayer& player, std::string_view bytes);

}  // namespace tarvik::test
