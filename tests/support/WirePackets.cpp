/*
 * Socket helpers and payload builders for tests that play the server side of the MariaDB
 * client-server protocol. Listen gives a socket that ServeEach or a relay accepts on; packets go
 * out through AppendPacket and SendAll and come in through ReadPacket, each framed as a 3-byte
 * little-endian length and a sequence byte. The builders write the greeting and the OK, EOF, ERR,
 * column and row payloads, with integers little-endian through AppendTwo and AppendLengthEncoded.
 * No function keeps state between calls.
 */
#include "tests/support/WirePackets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tarvik::test {

int Listen(const std::string& address, unsigned port, unsigned& bound) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &in.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 || ::listen(fd, 4) != 0) {
        // errno is read before close, which could change it.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("listen on " + address + ": " + reason);
    }
    socklen_t size = sizeof in;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &size);
    bound = ntohs(in.sin_port);
    return fd;
}

void ServeEach(int socket, const std::atomic<bool>& stop, const std::function<void(int client)>& serve) {
    while (!stop) {
        pollfd p{socket, POLLIN, 0};
        // The 100 ms timeout keeps stop checked even when no client connects.
        if (::poll(&p, 1, 100) <= 0) continue;
        const int client = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Clients are served one at a time: the next accept waits until serve returns.
        serve(client);
        ::close(client);
    }
}

void AppendPacket(std::string& out, unsigned char sequence, const std::string& payload) {
    // Example: a 300-byte payload gets the header bytes 2C 01 00, then the sequence byte.
    const size_t n = payload.size();
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>((n >> 8) & 0xFF);
    out += static_cast<char>((n >> 16) & 0xFF);
    out += static_cast<char>(sequence);
    out += payload;
}

bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes writing to a closed peer fail with an error instead of raising
        // SIGPIPE; a zero or negative return gives false.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ReadPacket(int fd, std::string& payload, int seconds, unsigned char* sequence) {
    auto readExactly = [fd, seconds](char* into, size_t n) {
        size_t got = 0;
        while (got < n) {
            pollfd p{fd, POLLIN, 0};
            // The timeout applies to each wait for more bytes, not to the packet as a whole.
            if (::poll(&p, 1, seconds * 1000) <= 0) return false;
            const ssize_t r = ::recv(fd, into + got, n - got, 0);
            if (r <= 0) return false;
            got += static_cast<size_t>(r);
        }
        return true;
    };
    unsigned char header[4];
    if (!readExactly(reinterpret_cast<char*>(header), 4)) return false;
    if (sequence) *sequence = header[3];
    const size_t length = header[0] | (header[1] << 8) | (header[2] << 16);
    payload.assign(length, '\0');
    // A zero-length packet is valid: true with an empty payload.
    return length == 0 || readExactly(payload.data(), length);
}

std::string Greeting(const std::string& method) {
    std::string g;
    g += '\x0a';                                 // protocol 10
    g += std::string("5.5.5-10.11.0-listener") + '\0';
    g += std::string("\x01\x00\x00\x00", 4);     // thread id
    g += "abcdefgh";                             // first part of the challenge
    g += '\0';
    g += std::string("\xdf\xf7", 2);             // capabilities: protocol 4.1, secure login; no TLS
    g += '\x08';                                 // latin1
    g += std::string("\x02\x00", 2);             // autocommit
    g += std::string("\x0b\x00", 2);             // plugin login, multiple statements and results
    // 8 bytes before and 12 after, plus the closing zero, make the 21.
    g += '\x15';                                 // 21 bytes of challenge in all
    g += std::string(10, '\0');
    g += "ijklmnopqrst";                         // the rest of the challenge
    g += '\0';
    g += method + '\0';
    return g;
}

void AppendLengthEncoded(std::string& out, unsigned long long value) {
    // Below 251 the value is its own one-byte form; 251 (0xfb) is the NULL marker RowPayload
    // writes.
    if (value < 251) {
        out += static_cast<char>(value);
        return;
    }
    int bytes = 8;
    // Example: 300 becomes FC 2C 01, 70000 becomes FD 70 11 01, and anything from 0x1000000 up
    // takes FE and eight bytes.
    if (value < 0x10000) {
        out += '\xfc';
        bytes = 2;
    } else if (value < 0x1000000) {
        out += '\xfd';
        bytes = 3;
    } else {
        out += '\xfe';
    }
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendLengthEncoded(std::string& out, const std::string& text) {
    AppendLengthEncoded(out, text.size());
    out += text;
}

namespace {

void AppendTwo(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

std::string OkPayload(uint64_t changed, unsigned status, uint64_t insertId, unsigned warnings) {
    // The leading zero byte marks an OK packet; affected rows and insert id follow length-encoded,
    // then status and warnings two bytes each.
    std::string ok(1, '\0');
    AppendLengthEncoded(ok, changed);
    AppendLengthEncoded(ok, insertId);
    AppendTwo(ok, status);
    AppendTwo(ok, warnings);
    return ok;
}

std::string EofPayload(unsigned status, unsigned warnings) {
    std::string eof = "\xfe";
    // Unlike OK, EOF puts the warnings before the status.
    AppendTwo(eof, warnings);
    AppendTwo(eof, status);
    return eof;
}

std::string ErrorPayload(unsigned number, const std::string& message) {
    std::string error = "\xff";
    AppendTwo(error, number);
    // "#" and the five-character SQL state come between the error number and the message.
    error += "#HY000" + message;
    return error;
}

std::string ColumnPayload(const std::string& name, unsigned char type, unsigned charset) {
    std::string definition;
    // Catalog "def", empty schema, table and original table, then the column name twice, as name
    // and original name.
    for (const std::string& part : {std::string("def"), std::string(), std::string(), std::string(), name, name})
        AppendLengthEncoded(definition, part);
    // 0x0c is the length of the fixed fields after it: charset 2, display length 4, type 1, flags
    // 2, decimals 1 and filler 2 make 12.
    definition += '\x0c';
    AppendTwo(definition, charset);
    definition += std::string("\xff\x00\x00\x00", 4);  // display length
    definition += static_cast<char>(type);
    AppendTwo(definition, 0);  // flags
    definition += '\0';        // decimals
    AppendTwo(definition, 0);
    return definition;
}

std::string RowPayload(const std::vector<std::optional<std::string>>& values) {
    std::string row;
    for (const std::optional<std::string>& value : values) {
        if (value) AppendLengthEncoded(row, *value);
        else row += '\xfb';
    }
    return row;
}
}  // namespace tarvik::test
