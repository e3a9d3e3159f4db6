/*
 * Runs a scripted MySQL-protocol server on a loopback port in its own thread. Each client is
 * greeted, its login is accepted without checking, and then every COM_QUERY text is recorded and
 * passed to the script. The script's answers are encoded as OK, error or result-set packets. A
 * reply can mark its last answer as announcing more results and then either go quiet or hang up,
 * which lets tests stall or cut the client mid-exchange. Received copies the recorded texts under
 * the mutex that the serving thread shares.
 */
#include "tests/support/ScriptedServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/WirePackets.h"

namespace tarvik::test {
namespace {

constexpr int kClientSeconds = 1;  // each wait for the client, until it hangs up or the test ends
constexpr unsigned kAutocommit = kStatusAutocommit;
constexpr unsigned kMoreResults = kStatusMoreResults;

// The packets of one answer, numbered on from `sequence`.
void AppendAnswer(std::string& out, unsigned char& sequence, const TWireAnswer& answer, unsigned status) {
    // Packets of one answer take consecutive sequence numbers. Only the final EOF of a result set
    // carries the caller's status, so a "more results" flag appears after the rows, not after the
    // column definitions.
    switch (answer.kind) {
        case TWireAnswer::TKind::Ok:
            AppendPacket(out, sequence++, OkPayload(answer.changed, status));
            return;
        case TWireAnswer::TKind::Error:
            AppendPacket(out, sequence++, ErrorPayload(answer.errorNumber, answer.message));
            return;
        case TWireAnswer::TKind::Result: {
            std::string count;
            AppendLengthEncoded(count, answer.columns.size());
            AppendPacket(out, sequence++, count);
            for (const TWireColumn& column : answer.columns)
                AppendPacket(out, sequence++, ColumnPayload(column.name, column.type, column.charset));
            AppendPacket(out, sequence++, EofPayload(kAutocommit));
            for (const auto& row : answer.rows) AppendPacket(out, sequence++, RowPayload(row));
            AppendPacket(out, sequence++, EofPayload(status));
            return;
        }
    }
}

}  // namespace

TWireAnswer TWireAnswer::Ok(uint64_t changed) {
    TWireAnswer a;
    a.changed = changed;
    return a;
}

TWireAnswer TWireAnswer::Result(std::vector<TWireColumn> columns,
                                std::vector<std::vector<std::optional<std::string>>> rows) {
    TWireAnswer a;
    a.kind = TKind::Result;
    a.columns = std::move(columns);
    a.rows = std::move(rows);
    return a;
}

TWireAnswer TWireAnswer::Error(unsigned number, std::string message) {
    TWireAnswer a;
    a.kind = TKind::Error;
    a.errorNumber = number;
    a.message = std::move(message);
    return a;
}

TScriptedServer::TScriptedServer(TScript script) : script_(std::move(script)) {
    // Port 0 leaves the choice of port to the system, and port_ receives the one taken.
    socket_ = Listen("127.0.0.1", 0, port_);
    // Started after the socket exists, since Serve uses socket_ at once.
    thread_ = std::thread([this] { Serve(); });
}

TScriptedServer::~TScriptedServer() {
    // The loops check stop_ between waits, so the join can take up to kClientSeconds. Closing only
    // after the join keeps the thread off a closed socket.
    stop_ = true;
    thread_.join();
    ::close(socket_);
}

std::vector<std::string> TScriptedServer::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The serving thread appends concurrently, so a copy is returned under the lock.
    return received_;
}

void TScriptedServer::Serve() {
    ServeEach(socket_, stop_, [this](int client) { Answer(client); });
}

void TScriptedServer::Answer(int client) {
    std::string out;
    // The greeting is packet 0 and the client's login is packet 1, hence the OK at sequence 2; the
    // login gets 10 seconds.
    AppendPacket(out, 0, Greeting("mysql_native_password"));
    std::string packet;
    if (!SendAll(client, out) || !ReadPacket(client, packet, 10)) return;
    out.clear();
    AppendPacket(out, 2, OkPayload(0, kAutocommit));  // any password will do
    if (!SendAll(client, out)) return;

    bool quiet = false;
    bool hangUp = false;
    while (!stop_ && !hangUp) {
        // A timeout alone ends nothing: a readable socket whose peek returns 0 or less means the
        // client has gone.
        if (!ReadPacket(client, packet, kClientSeconds)) {
            // Nothing yet: the client is still busy, or waits for what never comes.
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0) {
                char c;
                if (::recv(client, &c, 1, MSG_PEEK) <= 0) return;  // hung up
            }
            continue;
        }
        // An empty packet is treated like COM_QUIT.
        if (packet.empty() || packet[0] == '\x01') return;  // COM_QUIT
        // Once quiet, commands are read and dropped, never answered.
        if (quiet) continue;
        out.clear();
        // The client's command is packet 0 of a fresh exchange, so answers start at 1.
        unsigned char sequence = 1;
        // Any command other than COM_QUERY gets a bare OK.
        if (packet[0] != '\x03') {
            AppendPacket(out, sequence, OkPayload(0, kAutocommit));  // a ping, say
        } else {
            const std::string text = packet.substr(1);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back(text);
            }
            const TWireReply reply = script_(text);
            for (size_t i = 0; i < reply.answers.size(); ++i) {
                const bool last = i + 1 == reply.answers.size();
                AppendAnswer(out, sequence, reply.answers[i],
                             kAutocommit | (!last || reply.goQuiet || reply.hangUp ? kMoreResults : 0));
            }
            quiet = reply.goQuiet;
            hangUp = reply.hangUp;
        }
        if (!SendAll(client, out)) return;
    }
}

}  // namespace tarvik::test
