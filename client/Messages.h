#pragma once
// The messages of the client layer, side by side. Like every folder's, they live in namespace
// tarvik::<folder>_messages.

#include <string_view>

namespace tarvik::client_messages {

// The server asked for an authentication method outside the ones the program uses: the
// method, then the ones it uses.
inline constexpr const char* kMethodNotAllowed =
    "The server asked for the authentication method '%s', which this program does not use (it uses %s)";
// The same, where the client library did not say which method it was.
inline constexpr const char* kUnnamedMethodNotAllowed =
    "The server asked for an authentication method that this program does not use (it uses %s)";

// A settings value that names no TLS mode: the value, then where it was read.
inline constexpr const char* kUnknownTlsMode =
    "'%s' is not a TLS mode (%s): the modes are required and verify, or nothing for none";
// A link that asked for TLS and could not have it as asked: the link's name, its user@host:port,
// the mode, the client library's text.
inline constexpr const char* kTlsRefused = "%s %s: TLS (%s) could not be set up as the settings ask: %s";
// Its reason when the server offers no TLS at all.
inline constexpr const char* kServerOffersNoTls = "the server offers no TLS";
// Its reason when the greeting lets the login start only without asking for a method (no
// CLIENT_PLUGIN_AUTH), so that it could not wait for TLS.
inline constexpr const char* kGreetingNamesNoMethod =
    "the server's greeting does not let the login wait for TLS (it names no authentication method)";
// Its reason when the client library would not take the method that keeps a login off a link
// without TLS.
inline constexpr const char* kTlsGuardUnavailable = "the client library cannot hold the login back until TLS is up";
}  // namespace tarvik::client_messages
