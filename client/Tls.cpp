#include "client/Tls.h"

#ifdef _WIN32
#include <windows.h>  // the HANDLE that mysql/plugin_auth.h names
#endif

#include <errmsg.h>
#include <mysql.h>
#include <mysql/plugin_auth.h>

#include <cstdarg>
#include <cstddef>
#include <mutex>

#include "client/Messages.h"
#include "platform/Errors.h"
#include "platform/Text.h"

// The library's declarations of its methods (mysql/client_plugin.h) cannot be included as the
// library installs them: that header names one of its sources. Its layout of an authentication
// method, and the call that adds one, as it declares them.
struct st_mysql_client_plugin;
#if defined(MARIADB_PACKAGE_VERSION_ID)
static_assert(MARIADB_PACKAGE_VERSION_ID >= 30300 && MARIADB_PACKAGE_VERSION_ID < 30500,
              "the layout below is the one of Connector/C 3.3 and 3.4: check it against the library's");
#endif
extern "C" st_mysql_client_plugin* STDCALL mysql_client_register_plugin(st_mysql* mysql, st_mysql_client_plugin* plugin);

namespace tarvik {
namespace {

constexpr int kAuthenticationMethod = 2;            // MYSQL_CLIENT_AUTHENTICATION_PLUGIN
constexpr unsigned kAuthenticationInterface = 0x0100;  // its interface version

struct TAuthenticationMethod {
    int type;
    unsigned int interfaceVersion;
    const char* name;
    const char* author;
    const char* description;
    unsigned int version[3];
    const char* license;
    void* mysqlApi;
    int (*init)(char*, size_t, int, va_list);
    int (*deinit)();
    int (*options)(const char* option, const void*);
    int (*authenticateUser)(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql);
};

}  // namespace

const char* const kTlsBeforeLogin = "tls_before_login";

namespace {

thread_local TTlsBeforeLogin lastLogin = TTlsBeforeLogin::NotReached;
// The methods the session may use once TLS is up; until then only this one.
thread_local const char* methodsOnceTlsIsUp = "";

// Runs as the login's first method, once the greeting is read and before anything is written.
int LogInAfterTls(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
    if (!(mysql->server_capabilities & CLIENT_SSL)) {
        lastLogin = TTlsBeforeLogin::Refused;
        // A number whose text takes no arguments: the library words it itself.
        return CR_SERVER_HANDSHAKE_ERR;
    }
    lastLogin = TTlsBeforeLogin::Passed;
    // The library writes the first packet of the login only once TLS is up (or fails it); the
    // login names this method, with no password data, and the server answers by naming its own.
    if (vio->write_packet(vio, nullptr, 0)) return CR_ERROR;
    if (!mysql_get_ssl_cipher(mysql)) return CR_SERVER_HANDSHAKE_ERR;
    // TLS is up: the server's own method may run now.
    if (mysql_optionsv(mysql, MARIADB_OPT_RESTRICTED_AUTH, methodsOnceTlsIsUp) != 0) return CR_SERVER_HANDSHAKE_ERR;
    return CR_OK;
}

TAuthenticationMethod tlsBeforeLogin = {
    kAuthenticationMethod,
    kAuthenticationInterface,
    kTlsBeforeLogin,
    "tarvik",
    "Refuses a server that offers no TLS before the login",
    {1, 0, 0},
    "GPL",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    LogInAfterTls,
};

// Registers the method with the library, once for the process; false when the library would
// not take it.
bool RegisterTlsBeforeLogin(MYSQL* h) {
    static std::once_flag once;
    static bool registered = false;
    std::call_once(once, [h] {
        registered =
            mysql_client_register_plugin(h, reinterpret_cast<st_mysql_client_plugin*>(&tlsBeforeLogin)) != nullptr;
    });
    return registered;
}

}  // namespace

const char* TlsModeName(TTlsMode mode) {
    switch (mode) {
        case TTlsMode::Required: return "required";
        case TTlsMode::Verify: return "verify";
        case TTlsMode::None: break;
    }
    return "";
}

bool ParseTlsMode(const std::string& text, TTlsMode& mode) {
    for (const TTlsMode candidate : {TTlsMode::None, TTlsMode::Required, TTlsMode::Verify}) {
        if (SameText(text, TlsModeName(candidate))) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

TTlsSettings TlsSettingsFromValues(const std::string& mode, const std::string& caFile, const std::string& certFile,
                                   const std::string& keyFile, const std::string& where) {
    TTlsSettings tls;
    if (!ParseTlsMode(mode, tls.mode)) {
        tls.mode = TTlsMode::Verify;
        tls.fault = Format(client_messages::kUnknownTlsMode, mode.c_str(), where.c_str());
    }
    tls.caFile = caFile;
    tls.certFile = certFile;
    tls.keyFile = keyFile;
    // A file named without a mode was meant for TLS: the link is not left in clear for it.
    if (tls.mode == TTlsMode::None && !(caFile.empty() && certFile.empty() && keyFile.empty()))
        tls.mode = TTlsMode::Verify;
    return tls;
}

bool ApplyTlsOptions(MYSQL* h, const TTlsSettings& tls, const char* methods) {
    lastLogin = TTlsBeforeLogin::NotReached;
    methodsOnceTlsIsUp = methods;
    if (tls.mode == TTlsMode::None) return mysql_optionsv(h, MARIADB_OPT_RESTRICTED_AUTH, methods) == 0;
    // Without it, the library would stand a method of its own in for the name, one that logs in
    // whatever the greeting offers.
    if (!RegisterTlsBeforeLogin(h)) return false;
    // Until it has seen TLS offered, it is the only method allowed: a greeting without the
    // capability of naming methods (CLIENT_PLUGIN_AUTH) makes the library start the native login
    // without asking for this one, and the list stops that before anything is written.
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    if (mysql_optionsv(h, MARIADB_OPT_RESTRICTED_AUTH, kTlsBeforeLogin) != 0 ||
        mysql_optionsv(h, MYSQL_DEFAULT_AUTH, kTlsBeforeLogin) != 0 || mysql_optionsv(h, MYSQL_OPT_PROTOCOL, &protocol) != 0)
        return false;
    // Enforced: a server without TLS ends the connect before the login is sent.
    my_bool enforce = 1;
    mysql_optionsv(h, MYSQL_OPT_SSL_ENFORCE, &enforce);
    // Said both ways, since the library's own default for it has changed between versions.
    my_bool verify = tls.mode == TTlsMode::Verify ? 1 : 0;
    mysql_optionsv(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    if (!tls.caFile.empty()) mysql_optionsv(h, MYSQL_OPT_SSL_CA, tls.caFile.c_str());
    if (!tls.certFile.empty()) mysql_optionsv(h, MYSQL_OPT_SSL_CERT, tls.certFile.c_str());
    if (!tls.keyFile.empty()) mysql_optionsv(h, MYSQL_OPT_SSL_KEY, tls.keyFile.c_str());
    return true;
}

TTlsBeforeLogin LastTlsBeforeLogin() { return lastLogin; }

TLinkSecurity ReadLinkSecurity(MYSQL* h, const TTlsSettings& tls) {
    TLinkSecurity security;
    const char* cipher = h ? mysql_get_ssl_cipher(h) : nullptr;
    if (!cipher) return security;
    security.encrypted = true;
    security.cipher = cipher;
    const char* version = nullptr;
    if (mariadb_get_infov(h, MARIADB_CONNECTION_TLS_VERSION, &version) == 0 && version) security.version = version;
    security.verified = tls.mode == TTlsMode::Verify;
    return security;
}

}  // namespace tarvik
