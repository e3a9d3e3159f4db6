/*
 * Turns input bytes into a TServerSide and plays it to the program's real run over loopback.
 * ReadServerSide parses the bytes with TReader and ReadAnswer, where Pick maps single bytes onto
 * small tables of names, texts, messages and versions. TServerSidePlayer's thread hands each
 * client to Serve, which sends the greeting and login and then answers each query text statement
 * by statement. Answers come from the side's list in order, and ProperAnswer fills in whatever is
 * proper or missing. side_, tally_ and busy_ are shared under mutex_, and idle_ lets Tally wait
 * for a session to end. PlayRun calls Play, runs the program against the port, then compares the
 * rows it counted with the server's tally.
 */
#include "tests/support/ServerSide.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <typeinfo>

#include "platform/Errors.h"
#include "run/FlightRun.h"
#include "run/RunComponents.h"
#include "tests/support/WirePackets.h"

namespace tarvik::test {
namespace {

// Every wait on either side of the link is short: a run against this server takes milliseconds,
// and a client or server left waiting gives up within seconds.
constexpr unsigned kReadTimeoutSeconds = 2;
// Tally waits one second longer than this, so a session blocked on a read has timed out before
// Tally gives up waiting for it.
constexpr int kServerWaitSeconds = 2;
// Caps how many answers one input can hold; bytes left after this many answers are never read.
constexpr size_t kMaxAnswers = 1024;
// Per text, at most this many answers are served past its last statement before the link is
// closed.
constexpr unsigned kMaxExtraAnswers = 4;
constexpr uint32_t kCapabilities = 0x000bf7df;  // as WirePackets' Greeting: 4.1, multi-results, no TLS
// Every server since 4.1 speaks the 4.1 protocol, whatever else its greeting offers.
constexpr uint32_t kProtocol41 = 0x00000200;
// Results without the EOF after their columns, and ended by an OK: when both sides offer it.
constexpr uint32_t kDeprecateEof = 0x01000000;
// An ERR with this number makes Serve close the link right after sending it.
constexpr unsigned kProgressReport = 0xFFFF;

// These tables are indexed by input bytes modulo their size, so reordering, adding or removing an
// entry changes what every stored input plays.
constexpr const char* kNames[] = {"produto_id", "filial_id", "lojas_leram", "Field", "Type",  "Null", "Key",
                                  "Default",    "Extra",     "Table",       "n",     "",      "min qty", "order"};
constexpr const char* kTexts[] = {"1",        "2",
                                  "3",        "0",
                                  "-1",       "C",
                                  "int(11)",  "char(1)",
                                  "varchar(10)", "NO",
                                  "YES",      "",
                                  "PRI",      "auto_increment",
                                  "16777216", "latin1",
                                  "gbk",      "01",
                                  "99999999999999999999", "abc",
                                  "NULL",     "DEFAULT_GENERATED",
                                  "CURRENT_TIMESTAMP", "uuid()",
                                  "2024-01-01 00:00:00", "decimal(30,10)",
                                  "enum('a','b')", "text",
                                  "VIRTUAL GENERATED", "'x'",
                                  "a;b",      "a'b\\c"};
constexpr const char* kMessages[] = {"Query execution was interrupted", "Duplicate entry '1-3' for key 'PRIMARY'",
                                     "Deadlock found when trying to get lock; try restarting transaction", ""};
constexpr const char* kVersions[] = {"5.5.5-10.11.0-MariaDB", "8.0.36", "5.7.44-log", "10.3.39-MariaDB", "", "5.5.5-"};

template <class T, size_t N>
const T& Pick(const T (&table)[N], uint8_t byte) {
    // Any byte selects an entry: with the four kMessages, byte 6 picks index 2.
    return table[byte % N];
}

// Never fails: reads past the end yield 0 and short reads are cut, so any byte string parses to
// some server side.
class TReader {
public:
    explicit TReader(std::string_view bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    uint8_t Byte() { return pos_ < bytes_.size() ? static_cast<uint8_t>(bytes_[pos_++]) : 0; }
    unsigned Two() {
        const unsigned low = Byte();
        // The low byte is read in its own statement because the two Byte() calls inside one `|`
        // expression could run in either order; bytes 0x34 0x12 give 0x1234.
        return low | (static_cast<unsigned>(Byte()) << 8);
    }
    uint64_t Eight() {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(Byte()) << (8 * i);
        return value;
    }
    std::string Bytes(size_t n) {
        // A length larger than what is left yields only the rest, e.g. a length of 9 with 3 bytes
        // left gives 3 bytes.
        n = std::min(n, bytes_.size() - std::min(pos_, bytes_.size()));
        std::string out(bytes_.substr(pos_, n));
        pos_ += n;
        return out;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

std::optional<unsigned> ReadStatus(TReader& in) {
    // A zero flag byte, or the end of the bytes, leaves the status empty, so Serve later computes
    // the sound one.
    if (in.Byte() == 0) return std::nullopt;
    return in.Two();
}

TServerAnswer ReadAnswer(TReader& in) {
    TServerAnswer a;
    // The eight values map onto TKind in declaration order: 0 Proper up to 7 BareEof.
    a.kind = static_cast<TServerAnswer::TKind>(in.Byte() % 8);
    switch (a.kind) {
        case TServerAnswer::TKind::Proper:
        case TServerAnswer::TKind::HangUp:
            break;
        case TServerAnswer::TKind::Ok: {
            const uint8_t changed = in.Byte();
            // A byte below 0xFB is the count itself (0x05 gives 5); 0xFB to 0xFF means the count
            // is the next 8 bytes, little-endian.
            a.changed = changed < 0xFB ? changed : in.Eight();
            a.insertId = in.Byte();
            a.status = ReadStatus(in);
            break;
        }
        case TServerAnswer::TKind::Error:
            a.errorNumber = in.Two();
            a.message = Pick(kMessages, in.Byte());
            break;
        case TServerAnswer::TKind::Result: {
            // 0 to 5 columns; a result with none is later sent as a plain OK.
            const unsigned columns = in.Byte() % 6;
            for (unsigned c = 0; c < columns; ++c) {
                TServerAnswer::TColumn column;
                column.type = in.Byte();
                column.charset = in.Byte();
                column.name = Pick(kNames, in.Byte());
                a.columns.push_back(column);
            }
            // Each row takes one value byte per column, so with no columns the rows read no bytes
            // and come out empty.
            const unsigned rows = in.Byte() % 6;
            for (unsigned r = 0; r < rows; ++r) {
                std::vector<std::optional<std::string>> row;
                for (unsigned c = 0; c < columns; ++c) {
                    const uint8_t value = in.Byte();
                    // 0xFF is NULL, 0xFE takes a length byte and that many raw bytes, and any
                    // other byte picks one of kTexts.
                    if (value == 0xFF) row.emplace_back();
                    else if (value == 0xFE) row.emplace_back(in.Bytes(in.Byte()));
                    else row.emplace_back(Pick(kTexts, value));
                }
                a.rows.push_back(std::move(row));
            }
            a.status = ReadStatus(in);
            break;
        }
        case TServerAnswer::TKind::ProperOwnStatus:
            // Unlike ReadStatus there is no flag byte here: two status bytes are always read.
            a.status = in.Two();
            break;
        case TServerAnswer::TKind::Raw:
            a.raw = in.Bytes(in.Byte());
            break;
        case TServerAnswer::TKind::BareEof:
            a.status = in.Two();
            break;
    }
    return a;
}

TServerAnswer ResultOf(std::vector<TServerAnswer::TColumn> columns,
                       std::vector<std::vector<std::optional<std::string>>> rows = {}) {
    TServerAnswer a;
    a.kind = TServerAnswer::TKind::Result;
    a.columns = std::move(columns);
    a.rows = std::move(rows);
    return a;
}

TServerAnswer OkOf(uint64_t changed) {
    TServerAnswer a;
    a.kind = TServerAnswer::TKind::Ok;
    a.changed = changed;
    return a;
}

TServerAnswer ShowColumnsOf(std::vector<std::vector<std::optional<std::string>>> rows) {
    std::vector<TServerAnswer::TColumn> columns;
    // The six columns use the default type and character set of TColumn.
    for (const char* name : {"Field", "Type", "Null", "Key", "Default", "Extra"}) columns.push_back({name});
    return ResultOf(std::move(columns), std::move(rows));
}

// substr clamps to the text's length, so a head longer than the text never matches.
bool BeginsWith(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The answer a sound server gives `statement` on the branch of `side`: the run lock is free, the
// tables are produto and the three columns of a minimum-stock table, and every INSERT is stored.
TServerAnswer ProperAnswer(std::string_view statement, const TServerSide& side) {
    const TServerAnswer::TColumn number{"n", 3, 63};
    if (BeginsWith(statement, "SELECT GET_LOCK(") || BeginsWith(statement, "SELECT RELEASE_LOCK("))
        return ResultOf({number}, {{"1"}});
    if (BeginsWith(statement, "SELECT IS_USED_LOCK(")) return ResultOf({number}, {{"700"}});
    // The exact case must come before the "SELECT @@" prefix, which would otherwise answer it with
    // "latin1".
    if (statement == "SELECT @@max_allowed_packet") return ResultOf({number}, {{"16777216"}});
    if (BeginsWith(statement, "SELECT @@")) return ResultOf({{"v", 253, 8}}, {{"latin1"}});
    // The exact produto case must come before the prefix case, which would give produto the
    // three-column table.
    if (statement == "SHOW COLUMNS FROM produto")
        return ShowColumnsOf({{"produto_id", "int(11)", "NO", "", std::nullopt, ""}});
    if (BeginsWith(statement, "SHOW COLUMNS FROM "))
        return ShowColumnsOf({{"produto_id", "int(11)", "NO", "", std::nullopt, ""},
                              {"filial_id", "int(11)", "NO", "", std::nullopt, ""},
                              {"lojas_leram", "char(1)", "NO", "", std::nullopt, ""}});
    if (BeginsWith(statement, "SHOW INDEX FROM ")) return ResultOf({{"Table"}});
    // Matched by its exact spelling and case; lists products 1 to side.products, so products 3
    // gives rows 1, 2 and 3, and 0 gives an empty result.
    if (statement == "Select produto_id from produto") {
        std::vector<std::vector<std::optional<std::string>>> rows;
        for (unsigned p = 1; p <= side.products; ++p) rows.push_back({std::to_string(p)});
        return ResultOf({{"produto_id", 3, 63}}, std::move(rows));
    }
    // Reads the ids after " in (": digits build a number and each other character ends it. With
    // "in (2,5)" and presentMask 0x02 only product 2 has its bit set, so one row "2" comes back.
    // Without " in (" the loop does not run and the result is empty.
    if (BeginsWith(statement, "Select produto_id from ")) {
        // A flight's probe: the ids it asks for that have their row.
        static constexpr std::string_view kIds = " in (";
        const size_t at = statement.find(kIds);
        std::vector<std::vector<std::optional<std::string>>> rows;
        unsigned product = 0;
        for (size_t i = at == std::string_view::npos ? statement.size() : at + kIds.size(); i < statement.size(); ++i) {
            const char c = statement[i];
            if (c >= '0' && c <= '9' && product < 100) {
                product = product * 10 + static_cast<unsigned>(c - '0');
                continue;
            }
            if (product >= 1 && product <= 8 && (side.presentMask >> (product - 1)) & 1)
                rows.push_back({std::to_string(product)});
            product = 0;
            if (c == ')') break;
        }
        return ResultOf({{"produto_id", 3, 63}}, std::move(rows));
    }
    // The row's 3 and "C" are the branch that PlayRun's TBranchIdentity returns, so a present
    // product appears to already have the branch's row.
    if (BeginsWith(statement, "Select * from ")) {
        const std::vector<TServerAnswer::TColumn> table{{"produto_id", 3, 63}, {"filial_id", 3, 63}, {"lojas_leram", 254, 8}};
        static constexpr std::string_view kProduct = " where produto_id = ";
        const size_t at = statement.find(kProduct);
        unsigned product = 0;
        for (size_t i = at == std::string_view::npos ? statement.size() : at + kProduct.size();
             i < statement.size() && statement[i] >= '0' && statement[i] <= '9' && product < 100; ++i)
            product = product * 10 + static_cast<unsigned>(statement[i] - '0');
        if (product >= 1 && product <= 8 && (side.presentMask >> (product - 1)) & 1)
            return ResultOf(table, {{std::to_string(product), "3", "C"}});
        return ResultOf(table);
    }
    // Every INSERT is an OK of one row, which Serve counts as stored.
    if (BeginsWith(statement, "INSERT ")) return OkOf(1);
    for (const char* control : {"SET ", "START TRANSACTION", "BEGIN", "COMMIT", "ROLLBACK"})
        if (BeginsWith(statement, control)) return OkOf(0);
    // Any statement not matched above, including an empty one, ends the reply with this ERR.
    TServerAnswer error;
    error.kind = TServerAnswer::TKind::Error;
    error.errorNumber = 1064;
    error.message = "You have an error in your SQL syntax";
    return error;
}

// The statements of a text as the server reads them: split at each ";" outside quotes and
// backquotes.
std::vector<std::string> SplitStatements(const std::string& text, bool noBackslashEscapes) {
    std::vector<std::string> statements;
    std::string current;
    char quote = 0;
    // `quote` holds the open quote character. Inside single or double quotes a backslash keeps the
    // next character unless noBackslashEscapes is set, and a doubled quote stays inside. "INSERT
    // 'a;b';COMMIT" gives "INSERT 'a;b'" and "COMMIT".
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            current += c;
            if (c == '\\' && quote != '`' && !noBackslashEscapes && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) current += text[++i];
                else quote = 0;
            }
        } else if (c == ';') {
            statements.push_back(std::move(current));
            current.clear();
        } else {
            if (c == '\'' || c == '"' || c == '`') quote = c;
            current += c;
        }
    }
    // The last piece is always pushed, so a text ending in ";" yields a trailing empty statement
    // and an empty text yields one empty statement.
    statements.push_back(std::move(current));
    return statements;
}

// Whether `payload` is an OK of exactly one row changed.
bool IsOkOfOneRow(const std::string& payload) {
    // An OK payload starts with 0x00, and its next byte is the length-encoded row count, which for
    // 1 fits in that single byte.
    if (payload.size() < 2 || payload[0] != '\0') return false;
    return static_cast<unsigned char>(payload[1]) == 1;
}

std::string GreetingOf(const TServerSide& side) {
    // The XOR flips whichever offered bits the input asks for, then 4.1 is forced back on;
    // capabilities 0 offers kCapabilities plus kProtocol41.
    const uint32_t capabilities = (kCapabilities ^ side.capabilities) | kProtocol41;
    std::string g;
    // Handshake v10 layout: protocol byte, NUL-ended version, connection id, 8 scramble bytes and
    // a filler, low capability bytes, character set, status, high capability bytes, scramble
    // length 21 (8 + 12 + NUL), 10 reserved bytes, the other 12 scramble bytes and the plugin
    // name.
    g += '\x0a';
    g += (side.version.empty() ? std::string("5.5.5-10.11.0-listener") : side.version) + '\0';
    g += std::string("\x01\x00\x00\x00", 4);
    g += "abcdefgh";
    g += '\0';
    g += static_cast<char>(capabilities & 0xFF);
    g += static_cast<char>((capabilities >> 8) & 0xFF);
    g += static_cast<char>(side.characterSet);
    g += static_cast<char>(side.greetingStatus & 0xFF);
    g += static_cast<char>((side.greetingStatus >> 8) & 0xFF);
    g += static_cast<char>((capabilities >> 16) & 0xFF);
    g += static_cast<char>((capabilities >> 24) & 0xFF);
    g += '\x15';
    g += std::string(10, '\0');
    g += "ijklmnopqrst";
    g += '\0';
    g += std::string("mysql_native_password") + '\0';
    return g;
}

// A view that shows nothing and counts what the run reports.
struct TCountingView : TRunView {
    int32_t progress = 0;
    int posted = 0;
    void SetStartEnabled(bool) override {}
    void SetGaugeMaximum(int32_t) override {}
    int32_t GaugeProgress() const override { return progress; }
    void SetGaugeProgress(int32_t p) override { progress = p; }
    void Inform(const std::string&) override {}
    void RowPosted() override { ++posted; }
};

}  // namespace

TServerSide ReadServerSide(std::string_view bytes) {
    TReader in(bytes);
    TServerSide side;
    // Bit 0 chooses flights; bits 1 to 3 plus one give 1 to 8 products per flight, so mode 0x07
    // gives flights of 4.
    const uint8_t mode = in.Byte();
    side.inFlights = mode & 1;
    side.flightProducts = ((mode >> 1) & 7) + 1;
    side.products = in.Byte() % 8;
    side.presentMask = in.Byte();
    const uint8_t greeting = in.Byte();
    // The capability mask is built from two little-endian halves, low half first.
    if (greeting & 0x01) side.capabilities = static_cast<uint32_t>(in.Two()) | (static_cast<uint32_t>(in.Two()) << 16);
    if (greeting & 0x02) side.greetingStatus = in.Two();
    if (greeting & 0x04) side.characterSet = in.Byte();
    if (greeting & 0x08) side.version = Pick(kVersions, in.Byte());
    if (greeting & 0x10) side.loginRefused = in.Two();
    if (greeting & 0x20) side.loginStatus = in.Two();
    side.authSwitch = greeting & 0x40;
    while (!in.AtEnd() && side.answers.size() < kMaxAnswers) side.answers.push_back(ReadAnswer(in));
    return side;
}

TServerSidePlayer::TServerSidePlayer() {
    socket_ = Listen("127.0.0.1", 0, port_);
    // Listen is given port 0 and fills port_; the thread passes stop_ and socket_ to ServeEach,
    // with Serve as the callback for each client.
    thread_ = std::thread([this] { ServeEach(socket_, stop_, [this](int client) { Serve(client); }); });
}

TServerSidePlayer::~TServerSidePlayer() {
    // stop_ is set before the join so the serving thread can see it and return; the socket is
    // closed only after that thread has ended.
    stop_ = true;
    thread_.join();
    ::close(socket_);
}

void TServerSidePlayer::Play(const TServerSide& side) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A session already running keeps its own copy of the old side but counts into this new tally.
    side_ = side;
    tally_ = TServerTally();
}

TServerTally TServerSidePlayer::Tally() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits at most kServerWaitSeconds + 1 seconds for busy_ to clear, then returns the tally
    // either way; the predicate also covers a session that ended before the wait began.
    idle_.wait_for(lock, std::chrono::seconds(kServerWaitSeconds + 1), [this] { return !busy_; });
    return tally_;
}

void TServerSidePlayer::Serve(int client) {
    TServerSide side;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copy lets the session read its side without holding the lock while Play may replace
        // side_.
        side = side_;
        busy_ = true;
        ++tally_.sessions;
    }
    // TIdle's destructor clears busy_ and wakes Tally on every return from Serve, including each
    // early return after a failed send or read.
    struct TIdle {
        TServerSidePlayer& player;
        ~TIdle() {
            std::lock_guard<std::mutex> lock(player.mutex_);
            player.busy_ = false;
            player.idle_.notify_all();
        }
    } idle{*this};

    std::string out, packet;
    AppendPacket(out, 0, GreetingOf(side));
    if (!SendAll(client, out) || !ReadPacket(client, packet, kServerWaitSeconds)) return;
    uint32_t clientCapabilities = 0;
    // The first four bytes of the client's handshake response are its capability flags,
    // little-endian.
    for (size_t i = 0; i < 4 && i < packet.size(); ++i)
        clientCapabilities |= static_cast<uint32_t>(static_cast<unsigned char>(packet[i])) << (8 * i);
    // EOF-less results are used only when the capabilities offered after the XOR and the client's
    // both carry the flag.
    const bool deprecateEof = (kCapabilities ^ side.capabilities) & clientCapabilities & kDeprecateEof;
    out.clear();
    // The greeting was packet 0 and the client's response packet 1, so the server continues at 2.
    unsigned char sequence = 2;
    if (side.authSwitch) {
        // An authentication switch request: 0xFE, the plugin name and a fresh 20-byte scramble.
        // ReadPacket is given &sequence for the client's reply, and the increment after it numbers
        // the server's next packet.
        AppendPacket(out, sequence, std::string("\xfe") + "mysql_native_password" + '\0' + "ABCDEFGHIJKLMNOPQRST" + '\0');
        if (!SendAll(client, out) || !ReadPacket(client, packet, kServerWaitSeconds, &sequence)) return;
        out.clear();
        ++sequence;
    }
    // A refused login sends its ERR and ends the session whether or not the send worked.
    if (side.loginRefused) {
        AppendPacket(out, sequence, ErrorPayload(*side.loginRefused, "Access denied"));
        SendAll(client, out);
        return;
    }
    AppendPacket(out, sequence, OkPayload(0, side.loginStatus));
    if (!SendAll(client, out)) return;

    size_t next = 0;  // the next answer of the bytes
    // Starts from the login status, then follows the status of each answer, and decides how
    // SplitStatements reads the next text.
    bool noBackslashEscapes = side.loginStatus & kStatusNoBackslashEscapes;
    // `next` is local to Serve, so each session starts from the first answer again; answers run on
    // across all texts of a session.
    const auto take = [&]() -> std::optional<TServerAnswer> {
        if (next >= side.answers.size()) return std::nullopt;
        return side.answers[next++];
    };
    for (;;) {
        if (!ReadPacket(client, packet, kServerWaitSeconds)) return;
        if (packet.empty() || packet[0] == '\x01') return;  // COM_QUIT
        out.clear();
        sequence = 1;
        // Any command other than COM_QUERY (0x03) gets a bare OK and uses up no answer.
        if (packet[0] != '\x03') {
            AppendPacket(out, sequence, OkPayload(0, kStatusAutocommit));  // a ping, say
            if (!SendAll(client, out)) return;
            continue;
        }
        const std::string text = packet.substr(1);
        const std::vector<std::string> statements = SplitStatements(text, noBackslashEscapes);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Every statement of the text is recorded, even those the reply never reaches after an
            // ERR or a hang-up.
            tally_.received.insert(tally_.received.end(), statements.begin(), statements.end());
        }
        bool hangUp = false;
        unsigned extra = 0;
        // i runs over the statements, then past them for extra answers while the previous status
        // still announced more.
        for (size_t i = 0;; ++i) {
            const bool forStatement = i < statements.size();
            std::optional<TServerAnswer> answer = take();
            if (!forStatement) {
                // The last answer announced more than the text holds: the bytes say what comes,
                // and where they say nothing more, the link closes instead of leaving the client
                // waiting.
                if (!answer || answer->kind == TServerAnswer::TKind::Proper || ++extra > kMaxExtraAnswers) {
                    hangUp = true;
                    break;
                }
            }
            // Past the end of the bytes a default answer, which is Proper, is played.
            if (!answer) answer = TServerAnswer();
            const std::string statement = forStatement ? statements[i] : std::string();
            const bool insert = forStatement && BeginsWith(statement, "INSERT ");
            // True for the final statement and for every extra answer, so their sound status lacks
            // the more-results flag.
            const bool last = i + 1 >= statements.size();
            TServerAnswer a = *answer;
            // The input's status overrides the proper answer's: ProperOwnStatus always has one,
            // while a plain Proper has none.
            if (a.kind == TServerAnswer::TKind::Proper || a.kind == TServerAnswer::TKind::ProperOwnStatus) {
                TServerAnswer proper = ProperAnswer(statement, side);
                proper.status = a.status;
                a = std::move(proper);
            }
            // For text "A;B" with no status given, A is answered with autocommit plus more
            // results, and B with autocommit only.
            const unsigned status =
                a.status ? *a.status : kStatusAutocommit | (last ? 0 : kStatusMoreResults);
            bool storedOne = false;
            switch (a.kind) {
                case TServerAnswer::TKind::HangUp:
                    hangUp = true;
                    break;
                case TServerAnswer::TKind::Raw:
                    AppendPacket(out, sequence++, a.raw);
                    // Raw bytes count as a stored row only when they read as an OK of one row and
                    // the statement is an INSERT.
                    storedOne = IsOkOfOneRow(a.raw);
                    hangUp = true;
                    break;
                case TServerAnswer::TKind::BareEof:
                    AppendPacket(out, sequence++, EofPayload(status));
                    hangUp = true;
                    break;
                case TServerAnswer::TKind::Error:
                    AppendPacket(out, sequence++, ErrorPayload(a.errorNumber, a.message));
                    // Number 65535 is MariaDB's progress report, after which the client may wait
                    // for the answer proper.
                    hangUp = a.errorNumber == kProgressReport;
                    break;
                case TServerAnswer::TKind::Ok:
                    AppendPacket(out, sequence++, OkPayload(a.changed, status, a.insertId));
                    storedOne = a.changed == 1;
                    break;
                default: {
                    if (a.columns.empty()) {
                        // A count of no columns reads as an OK: so it is one, whole.
                        AppendPacket(out, sequence++, OkPayload(0, status));
                        break;
                    }
                    std::string count;
                    AppendLengthEncoded(count, a.columns.size());
                    AppendPacket(out, sequence++, count);
                    for (const TServerAnswer::TColumn& column : a.columns)
                        AppendPacket(out, sequence++, ColumnPayload(column.name, column.type, column.charset));
                    // Without EOF deprecation the column definitions end with an EOF whose status
                    // is always autocommit; the answer's status goes on the closing packet.
                    if (!deprecateEof) AppendPacket(out, sequence++, EofPayload(kStatusAutocommit));
                    for (const auto& row : a.rows) {
                        std::vector<std::optional<std::string>> values = row;
                        // Short rows are padded with NULLs and long rows cut to the column count.
                        values.resize(a.columns.size());
                        AppendPacket(out, sequence++, RowPayload(values));
                    }
                    // With EOF deprecation the result ends with an OK whose header byte is
                    // replaced by 0xFE.
                    if (deprecateEof) AppendPacket(out, sequence++, "\xfe" + OkPayload(0, status).substr(1));
                    else AppendPacket(out, sequence++, EofPayload(status));
                    break;
                }
            }
            // Extra answers have no statement, so they never count as stored inserts.
            if (insert && storedOne) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++tally_.insertsStored;
            }
            // The reply stops at a hang-up or at the first ERR.
            if (hangUp || a.kind == TServerAnswer::TKind::Error) break;
            noBackslashEscapes = status & kStatusNoBackslashEscapes;
            // An input status that announces more on the last statement leads into the
            // extra-answer branch above.
            if (!(status & kStatusMoreResults)) break;
        }
        // The whole reply goes out in one send; after a hang-up it is still sent, and then the
        // session ends.
        if (!SendAll(client, out) || hangUp) return;
    }
}

TPlayedRun PlayRun(TServerSidePlayer& player, std::string_view bytes) {
    const TServerSide side = ReadServerSide(bytes);
    player.Play(side);
    TPlayedRun played;
    TCountingView view;
    {
        TRunComponents components;
        TDbConnection& c = components.Conexao();
        c.SetHost("127.0.0.1");
        c.SetPort(std::to_string(player.Port()));
        c.SetDatabase("loja");
        c.SetLogin("root");
        c.SetPassword("any");
        c.SetReadTimeout(kReadTimeoutSeconds);
        const TBranchIdentity branch{[] { return 3; }, [] { return std::string("C"); }};
        try {
            if (side.inFlights)
                components.RunInFlights(view, "estoque_minimo", TFlightLimits{side.flightProducts, 0}, branch);
            else
                components.Run(view, "estoque_minimo", branch);
            played.finished = true;
        } catch (const EFlightOutcomeUnknown& e) {
            played.error = e.Message();
            if (components.Transacao().Connected())
                played.broken = "a run in flights lost track of its answers and kept its link open: " + e.Message();
        } catch (const Exception& e) {
            played.error = e.Message();
        } catch (const std::exception& e) {
            // Exceptions from outside the program's hierarchy break a promise; typeid names their
            // type in the message.
            played.broken = std::string("the run ended with an error of no program type (") + typeid(e).name() +
                            "): " + e.what();
        } catch (...) {
            played.broken = "the run threw something that is not an exception";
        }
    }
    played.rowsPosted = view.posted;
    played.tally = player.Tally();
    // A negative count is clamped to 0 before the unsigned comparisons.
    const uint64_t posted = static_cast<uint64_t>(std::max(view.posted, 0));
    // Only the first broken promise is reported.
    if (!played.broken.empty()) return played;
    // Counting more rows than were stored is broken in any run, and a finished run must match
    // exactly. A finished run with 2 counted and 3 stored is broken; an unfinished one with those
    // counts is not.
    if (posted > played.tally.insertsStored)
        played.broken = "the run counted " + std::to_string(posted) + " rows inserted, the server reported " +
                        std::to_string(played.tally.insertsStored) + " stored";
    else if (played.finished && posted != played.tally.insertsStored)
        played.broken = "the run ended normally counting " + std::to_string(posted) +
                        " rows inserted, the server reported " + std::to_string(played.tally.insertsStored) +
                        " stored";
    return played;
}

}  // namespace tarvik::test
