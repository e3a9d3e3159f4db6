/*
 * Checks and applies the settings file's access on Windows. Accounts are resolved to SIDs through
 * AccountSid, and a DACL built by SettingsFileDacl is written with ApplySecurity. RequireReader
 * runs first and rejects unknown accounts and groups that cover every user. The file's current
 * security is read before the change, so a path that cannot be read fails without being modified.
 * The read-only attribute is saved beforehand and restored if the change dropped it. System error
 * codes become messages through Reason.
 */
#include "platform/FileAccess.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

#include "platform/ScheduledTasks.h"
#include "platform/windows/AccessLists.h"
#include "platform/windows/WideText.h"

namespace tarvik {
namespace {

using system::PathFromWide;

// Converts a system error code to text. FormatMessageW allocates the buffer itself, and that
// buffer is freed only when it was returned.
std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0) {
        reason = PathFromWide(text, length);
        // Trailing line breaks, spaces and dots are trimmed, so "Access is denied.\r\n" becomes
        // "Access is denied", which reads well after "path: ".
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                                   reason.back() == '.'))
            reason.pop_back();
        ::LocalFree(text);
    }
    // When no message is found, or trimming leaves nothing, the number is used instead, for
    // example "error 5".
    if (!reason.empty()) return reason;
    char number[32];
    std::snprintf(number, sizeof number, "error %lu", static_cast<unsigned long>(error));
    return number;
}

// The SID of the file's owner, as text; "" when it cannot be read.
std::string OwnerSid(const std::string& path) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring wide = system::WidePath(path);
    // `owner` points into `descriptor`, so the descriptor is freed only after the SID has been
    // turned into text.
    if (::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return std::string();
    std::string sid;
    wchar_t* text = nullptr;
    if (owner && ::ConvertSidToStringSidW(owner, &text)) {
        sid = PathFromWide(text, wcslen(text));
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return sid;
}

}  // namespace

void RequireReader(const TSettingsFileAccess& access) {
    // Both the reader and the window user are checked; an empty name means no such account is
    // configured.
    for (const std::string& account : {access.reader, access.windowUser}) {
        if (account.empty()) continue;
        const std::string sid = AccountSid(account);
        if (sid.empty()) throw EFileAccessError(account + ": no such account");
        // A reader that is everyone would undo what the access is for.
        const std::string dacl = system::SettingsFileDacl("", sid);
        // The trial DACL adds only Administrators, SYSTEM and this SID, and the first two are
        // never broad groups. A non-empty result therefore means the SID itself is one of them:
        // "Everyone" resolves to S-1-1-0 and yields ["Everyone"].
        if (!system::BroadReadersIn(dacl).empty())
            throw EFileAccessError(account + ": a group of every user cannot be the reader");
    }
}

void ApplySettingsFileAccess(const std::string& path, const TSettingsFileAccess& access) {
    RequireReader(access);
    // Also serves as the check that the file is reachable before anything changes.
    const std::string security = system::SecurityOf(path);
    if (security.empty()) throw EFileAccessError(path + ": " + Reason(::GetLastError()));
    // When the owner is not asked to read, "" is passed, and SettingsFileDacl leaves it out.
    const std::string owner = access.ownerReads ? OwnerSid(path) : std::string();
    if (access.ownerReads && owner.empty()) throw EFileAccessError(path + ": its owner cannot be told");
    // Protected: nothing the folder would hand down (Program Files gives Users read) stays.
    // Who may read is all that changes: Wine, which keeps no ACL, rewrites the file's Unix mode
    // instead, and with it the read-only attribute, which is given back.
    const DWORD attributes = ::GetFileAttributesW(system::WidePath(path).c_str());
    const unsigned long set =
        system::ApplySecurity(path, system::SettingsFileDacl(owner, std::vector<std::string>{
                                                                 access.reader.empty() ? "" : AccountSid(access.reader),
                                                                 access.windowUser.empty() ? "" : AccountSid(access.windowUser)}));
    if (set != ERROR_SUCCESS) throw EFileAccessError(path + ": " + Reason(set));
    // The attribute is written back only when it was read successfully, was set before, and is now
    // gone.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(::GetFileAttributesW(system::WidePath(path).c_str()) & FILE_ATTRIBUTE_READONLY))
        ::SetFileAttributesW(system::WidePath(path).c_str(), attributes);
}

std::string SettingsFileAccessState(const std::string& path) { return system::SecurityOf(path); }

std::vector<std::string> BroadReaders(const std::string& path) {
    const std::string security = system::SecurityOf(path);
    // An unreadable descriptor gives an empty list, not a guess.
    return security.empty() ? std::vector<std::string>() : system::BroadReadersIn(security);
}

}  // namespace tarvik
