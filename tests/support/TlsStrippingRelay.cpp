/*
 * A listener on a free loopback port whose accepting thread starts one thread per client. Each
 * relay thread opens its own connection to the configured server and forwards the server's first
 * packet with chosen capability bits cleared, or sends a made-up error in its place. It then
 * copies bytes both ways until either side stops, and writes its tally into connections_ under
 * mutex_ at the slot of its accept order. Connections copies that vector out under the same lock.
 * The destructor sets stop_ and joins the acceptor before the relays, so relays_ no longer grows
 * while they are joined.
 */
#include "tests/support/TlsStrippingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/WirePackets.h"

namespace tarvik::test {
namespace {

constexpr unsigned kClientSsl = 0x0800;
constexpr unsigned kClientPluginAuth = 0x00080000;
constexpr int kIdleSeconds = 30;  // a relay with nothing to pass for this long ends

// Any failure of socket, address parsing or connect gives -1; Relay then sends the client nothing
// and records zero bytes.
int ConnectToServer(const std::string& host, unsigned port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && ::inet_pton(AF_INET, host.c_str(), &in.sin_addr) == 1 && ::connect(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Clears capability bits of a protocol-10 greeting: after the version's zero byte, the connection
// id (4), the scramble's first part (8) and a filler come the capabilities' lower two bytes, then
// the character set (1), the status (2) and the capabilities' upper two bytes.
void ClearCapabilities(std::string& payload, unsigned bits) {
    const size_t versionEnd = payload.find('\0', 1);
    // Example: with the version string of Greeting, the zero falls at 23, so capabilities is 37
    // and the lower bytes sit at 37 and 38, the upper ones at 42 and 43; the size check asks for
    // 44 bytes.
    const size_t capabilities = versionEnd + 1 + 4 + 8 + 1;
    if (versionEnd == std::string::npos || payload.size() < capabilities + 7) return;
    const size_t at[4] = {capabilities, capabilities + 1, capabilities + 5, capabilities + 6};
    // Byte i of bits masks the byte at at[i]: kClientSsl touches only the second byte
    // (capabilities + 1), kClientPluginAuth only the third (capabilities + 5).
    for (int i = 0; i < 4; ++i) payload[at[i]] = static_cast<char>(payload[at[i]] & ~((bits >> (8 * i)) & 0xFF));
}

}  // namespace

TTlsStrippingRelay::TTlsStrippingRelay(std::string serverHost, unsigned serverPort, std::vector<TRelayGreeting> greetings)
    : serverHost_(std::move(serverHost)), serverPort_(serverPort), greetings_(std::move(greetings)) {
    // Port 0 lets the system choose; Listen writes the chosen port into port_, which Port reports.
    socket_ = Listen("127.0.0.1", 0, port_);
    accepting_ = std::thread([this] {
        size_t index = 0;
        while (!stop_) {
            pollfd p{socket_, POLLIN, 0};
            // The 100 ms timeout bounds how long a set stop_ goes unnoticed while no client
            // connects.
            if (::poll(&p, 1, 100) <= 0) continue;
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // The greeting is picked before the thread starts, so connection n in accept order
            // gets greetings[n % size].
            const TRelayGreeting greeting = greetings_[index % greetings_.size()];
            // mutex_ also guards connections_, which finishing relay threads write.
            std::lock_guard<std::mutex> lock(mutex_);
            relays_.emplace_back([this, client, index, greeting] { Relay(client, index, greeting); });
            ++index;
        }
    });
}

TTlsStrippingRelay::~TTlsStrippingRelay() {
    stop_ = true;
    accepting_.join();
    // Each join waits until its relay ends: a side closing, a failed send, stop_ seen between
    // polls, or kIdleSeconds without traffic.
    for (std::thread& relay : relays_) relay.join();
    ::close(socket_);
}

std::vector<TRelayedConnection> TTlsStrippingRelay::Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

void TTlsStrippingRelay::Relay(int client, size_t index, TRelayGreeting greeting) {
    TRelayedConnection seen{greeting};
    const int server = greeting == TRelayGreeting::TooManyLinks ? -1 : ConnectToServer(serverHost_, serverPort_);
    std::string payload;
    unsigned char sequence = 0;
    std::string first;
    if (greeting == TRelayGreeting::TooManyLinks) {
        std::string error("\xff\x10\x04", 3);
        error += "Too many connections";
        AppendPacket(first, 0, error);
    } else if (server >= 0 && ReadPacket(server, payload, kIdleSeconds, &sequence)) {
        if (greeting == TRelayGreeting::WithoutTls) ClearCapabilities(payload, kClientSsl);
        if (greeting == TRelayGreeting::WithoutMethodsNorTls) ClearCapabilities(payload, kClientSsl | kClientPluginAuth);
        if (greeting == TRelayGreeting::WithoutMethods) ClearCapabilities(payload, kClientPluginAuth);
        AppendPacket(first, sequence, payload);
    }
    // An empty first means the server gave nothing to pass on: the client is closed without any
    // bytes.
    if (!first.empty() && SendAll(client, first)) {
        // From here on each side's bytes go to the other as they come, counted from the client.
        char buffer[16384];
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        // With no server socket only the client entry is polled.
        const int watched = server >= 0 ? 2 : 1;
        while (!stop_ && ::poll(fds, watched, kIdleSeconds * 1000) > 0) {
            if (fds[0].revents) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                // Counted before forwarding, so bytes a client sends after the TooManyLinks error
                // count even though they go nowhere.
                seen.clientBytes += static_cast<size_t>(n);
                if (server < 0 || !SendAll(server, std::string(buffer, static_cast<size_t>(n)))) break;
            }
            if (watched == 2 && fds[1].revents) {
                const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                if (n <= 0 || !SendAll(client, std::string(buffer, static_cast<size_t>(n)))) break;
            }
            if (greeting == TRelayGreeting::TooManyLinks) break;  // the server closes after its error
        }
    }
    if (server >= 0) ::close(server);
    ::close(client);
    std::lock_guard<std::mutex> lock(mutex_);
    // Relays can end out of order: if connection 2 ends first, slots 0 and 1 hold AsServed with
    // zero bytes until their own relays write them.
    if (connections_.size() <= index) connections_.resize(index + 1, TRelayedConnection{TRelayGreeting::AsServed});
    connections_[index] = seen;
}

}  // namespace tarvik::test
