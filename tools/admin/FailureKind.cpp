#include "tools/admin/FailureKind.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include "platform/Errors.h"
#include "run/FlightRun.h"
#include "run/GenerationRun.h"
#include "run/RunLock.h"
#include "tools/admin/ExitStatus.h"

namespace tarvik::admin {

using namespace failure_kinds;

const std::vector<std::string>& FailureKinds() {
    static const std::vector<std::string> kinds = {
        kUnreachable,   kTimeout,     kAccess,        kUnknownDatabase, kMissingTable, kMissingColumn, kIdentification,
        kSettings,      kLockHeld,    kInsertRefused, kLinkLost,        kOutcomeUnknown, kProductId,   kBranchChanged,
        kCharacterSet,  kTls,         kServer,        kUsage,           kOther,
    };
    return kinds;
}

std::string FailureKindOfNumber(unsigned number, bool timedOut) {
    switch (number) {
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        case CR_UNKNOWN_HOST:
        case CR_IPSOCK_ERROR:
            return kUnreachable;
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
            return timedOut ? kTimeout : kLinkLost;
        case ER_ACCESS_DENIED_ERROR:
        case ER_DBACCESS_DENIED_ERROR:
        case ER_TABLEACCESS_DENIED_ERROR:
        case ER_COLUMNACCESS_DENIED_ERROR:
        case ER_SPECIFIC_ACCESS_DENIED_ERROR:
        case CR_PLUGIN_NOT_ALLOWED:
            return kAccess;
        case ER_BAD_DB_ERROR:
            return kUnknownDatabase;
        case ER_NO_SUCH_TABLE:
            return kMissingTable;
        case ER_BAD_FIELD_ERROR:
            return kMissingColumn;
        default:
            return number > 0 ? kServer : kOther;
    }
}

bool IsTlsRefused(const std::exception& error) {
    if (dynamic_cast<const ETlsRefused*>(&error)) return true;
    const auto* identification = dynamic_cast<const EIdentificationError*>(&error);
    if (!identification || !identification->Cause()) return false;
    try {
        std::rethrow_exception(identification->Cause());
    } catch (const std::exception& cause) {
        return IsTlsRefused(cause);
    } catch (...) {
    }
    return false;
}

// Told by where the run failed (the error's type) and the client library's number, never by the
// words of a message: a server's text (a trigger's SIGNAL, a value read back) may say anything.
std::string FailureKind(const std::exception& error, bool timedOut) {
    // tarvik-admin's own: the command line, and the machine's files.
    if (dynamic_cast<const EUsage*>(&error)) return kUsage;
    if (dynamic_cast<const ECannotDo*>(&error)) return kSettings;
    if (dynamic_cast<const ERunInProgress*>(&error)) return kLockHeld;
    // Its outcome is unknown either way; what ended it was the link's read timeout running out.
    if (dynamic_cast<const EStatementOutcomeUnknown*>(&error)) return timedOut ? kTimeout : kOutcomeUnknown;
    if (const auto* refusal = dynamic_cast<const ERunError*>(&error))
        return refusal->Reason() == ERunError::TReason::ProductId ? kProductId : kBranchChanged;
    if (IsTlsRefused(error)) return kTls;
    if (dynamic_cast<const EIdentificationError*>(&error)) return kIdentification;
    if (dynamic_cast<const ELinkCharacterSet*>(&error)) return kCharacterSet;
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error)) {
        const std::string kind = FailureKindOfNumber(database->ErrorNumber(), timedOut);
        if (dynamic_cast<const EInsertRefused*>(&error) && kind == kServer) return kInsertRefused;
        return kind;
    }
    // The settings' own faults: a password that is no cipher text, a branch number that is no
    // number, no store code for the branch.
    if (dynamic_cast<const ESettingsError*>(&error) || dynamic_cast<const EConvertError*>(&error) ||
        dynamic_cast<const EVariantError*>(&error))
        return kSettings;
    return kOther;
}

}  // namespace tarvik::admin
