#pragma once
// A man in the middle on 127.0.0.1: it passes each connection on to a server, and on the ones it
// is told to, it first changes what the server's greeting offers (clears its TLS bit) or answers
// in the server's place with an error. It counts what each client sent after the greeting it got:
// on a connection whose greeting offered no TLS, any byte is something of the client's in clear.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvik::test {

enum class TRelayGreeting {
    AsServed,      // passed on as the server sent it
    WithoutTls,    // the server's, its TLS bit cleared
    // the server's, without the capability of naming authentication methods (CLIENT_PLUGIN_AUTH),
    // so that a client starts its native login without asking for another: with its TLS bit
    // too, or without
    WithoutMethodsNorTls,
    WithoutMethods,
    TooManyLinks,  // not the server's: ERR 1040, and the connection closed
};

struct TRelayedConnection {
    TRelayGreeting greeting;
    size_t clientBytes = 0;  // what the client sent after the greeting
};

class TTlsStrippingRelay {
public:
    // Listens on 127.0.0.1 and relays to `serverHost`:`serverPort` (an IPv4 address); connection
    // n (from 0) gets greetings[n % size].
    TTlsStrippingRelay(std::string serverHost, unsigned serverPort, std::vector<TRelayGreeting> greetings);
    ~TTlsStrippingRelay();
    TTlsStrippingRelay(const TTlsStrippingRelay&) = delete;
    TTlsStrippingRelay& operator=(const TTlsStrippingRelay&) = delete;

    unsigned Port() const { return port_; }
    // The connections relayed so far, once each has ended.
    std::vector<TRelayedConnection> Connections();

private:
    void Relay(int client, size_t index, TRelayGreeting greeting);

    std::string serverHost_;
    unsigned serverPort_;
    std::vector<TRelayGreeting> greetings_;
    int socket_ = -1;
    unsigned port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<TRelayedConnection> connections_;
    std::vector<std::thread> relays_;
    std::thread accepting_;
};

}  // namespace tarvik::test
