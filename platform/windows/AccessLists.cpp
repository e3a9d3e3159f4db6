/*
 * Builds the SDDL text of the settings-file and task-folder descriptors, reads such text back
 * through the system's parser to judge who may read a file's contents, and fetches or applies a
 * path's owner and DACL. The builders join entries made by Ace and skip any SID already listed,
 * comparing case-insensitively. The readers parse SDDL into a TParsed, take its DACL and walk its
 * entries with ReadVerdict. SecurityOf and ApplySecurity are the only calls that touch a file, and
 * the text SecurityOf returns can go straight to BroadReadersIn or LetsRead.
 */
#include "platform/windows/AccessLists.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

#include "platform/windows/WideText.h"

namespace tarvik::system {
namespace {

// Kept as SID text so that they join ACE strings directly and take part in the duplicate check
// that the builders below run against `listed`.
constexpr const char* kAdministrators = "S-1-5-32-544";
constexpr const char* kSystem = "S-1-5-18";
// Read and execute; read, write, execute and delete (what Windows calls Modify).
constexpr const char* kReadAndExecute = "0x1200a9";
constexpr const char* kModify = "0x1301bf";

// Checked in this order, so BroadReadersIn reports them in this order; the first entry also names
// the result for a descriptor with no DACL.
const struct {
    const wchar_t* sid;
    const char* name;
} kBroadGroups[] = {
    {L"S-1-1-0", "Everyone"},       {L"S-1-5-32-545", "Users"},  {L"S-1-5-11", "Authenticated Users"},
    {L"S-1-5-4", "Interactive"},    {L"S-1-5-32-546", "Guests"}, {L"S-1-5-7", "Anonymous Logon"},
};

// An allow entry in SDDL form; for example Ace("", "FR", "S-1-5-18") gives "(A;;FR;;;S-1-5-18)",
// and an "OICI" flag makes the entry pass down to files and subfolders.
std::string Ace(const char* flags, const std::string& rights, const std::string& sid) {
    return "(A;" + std::string(flags) + ";" + rights + ";;;" + sid + ")";
}

// A descriptor parsed from SDDL, freed when it goes.
class TParsed {
public:
    // A failed parse leaves Get() null, which every caller checks before reading the DACL.
    explicit TParsed(const std::wstring& sddl) {
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_,
                                                                    nullptr))
            descriptor_ = nullptr;
    }
    ~TParsed() { ::LocalFree(descriptor_); }
    // Not copyable, so two objects can never free the same descriptor.
    TParsed(const TParsed&) = delete;
    TParsed& operator=(const TParsed&) = delete;
    PSECURITY_DESCRIPTOR Get() const { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// Nonzero when the mask carries the file read-data right or a generic right that includes reading.
bool GrantsRead(ACCESS_MASK mask) { return mask & (FILE_READ_DATA | GENERIC_READ | GENERIC_ALL); }

}  // namespace

std::string SettingsFileDacl(const std::string& ownerSid, const std::string& readerSid) {
    return SettingsFileDacl(ownerSid, std::vector<std::string>{readerSid});
}

// Administrators and SYSTEM come first; then each reader, then the owner last, each adding one FR
// entry unless it is empty or already listed. Readers {"S-1-5-32-544"} add nothing, because
// Administrators already has full control.
std::string SettingsFileDacl(const std::string& ownerSid, const std::vector<std::string>& readerSids) {
    std::string dacl = "D:P" + Ace("", "FA", kAdministrators) + Ace("", "FA", kSystem);
    std::vector<std::string> listed{kAdministrators, kSystem};
    std::vector<std::string> readers = readerSids;
    readers.push_back(ownerSid);
    for (const std::string& sid : readers) {
        // An empty SID counts as already listed, which is how "" means none.
        bool already = sid.empty();
        for (const std::string& l : listed) already = already || ::_stricmp(l.c_str(), sid.c_str()) == 0;
        if (already) continue;
        dacl += Ace("", "FR", sid);
        listed.push_back(sid);
    }
    return dacl;
}

// Users is in `listed` from the start, so a writer that resolves to Users gets no modify entry and
// keeps only read and execute.
std::string TaskFolderSecurity(const std::vector<std::string>& writerSids) {
    std::string security = std::string("O:") + kAdministrators + "D:P" + Ace("OICI", "FA", kAdministrators) +
                           Ace("OICI", "FA", kSystem) + Ace("OICI", kReadAndExecute, "S-1-5-32-545");
    std::vector<std::string> listed{kAdministrators, kSystem, "S-1-5-32-545"};
    for (const std::string& sid : writerSids) {
        bool already = sid.empty();
        for (const std::string& l : listed) already = already || ::_stricmp(l.c_str(), sid.c_str()) == 0;
        if (already) continue;
        security += Ace("OICI", kModify, sid);
        listed.push_back(sid);
    }
    return security;
}

namespace {

enum class TVerdict { kNone, kAllowed, kDenied };

// What the DACL says of `sid` reading a file's contents: the entries in order, as Windows reads
// them, the first that speaks of reading deciding.
TVerdict ReadVerdict(PACL dacl, PSID sid) {
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!::GetAce(dacl, i, reinterpret_cast<void**>(&header))) break;
        // Inherit-only entries do not apply to the object itself, only to what is created under
        // it.
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        // Object and callback entry types are skipped, so they never decide the verdict.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE && header->AceType != ACCESS_DENIED_ACE_TYPE) continue;
        // Both kinds keep the mask and the SID in the same place.
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        // Entries for other SIDs, and entries that grant nothing readable, let the walk continue;
        // a failed GetAce ends it with kNone.
        if (!::EqualSid(&ace->SidStart, sid) || !GrantsRead(ace->Mask)) continue;
        return header->AceType == ACCESS_ALLOWED_ACE_TYPE ? TVerdict::kAllowed : TVerdict::kDenied;
    }
    return TVerdict::kNone;
}

// Whether `sid` reads the contents under the DACL of `sddl`; `unreadable` when `sddl` is none.
bool Reads(const std::string& sddl, const std::wstring& sid, bool unreadable) {
    const TParsed parsed(WidePath(sddl));
    if (!parsed.Get()) return unreadable;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(parsed.Get(), &present, &dacl, &defaulted)) return unreadable;
    // No DACL at all lets everyone do everything.
    if (!present || !dacl) return true;
    PSID parsedSid = nullptr;
    // A SID string that cannot be parsed counts as not reading.
    if (!::ConvertStringSidToSidW(sid.c_str(), &parsedSid)) return false;
    const bool reads = ReadVerdict(dacl, parsedSid) == TVerdict::kAllowed;
    ::LocalFree(parsedSid);
    return reads;
}

}  // namespace

// Each group is judged by Reads, which parses `sddl` again; a parse failure at the start gives an
// empty list.
std::vector<std::string> BroadReadersIn(const std::string& sddl) {
    std::vector<std::string> readers;
    const TParsed parsed(WidePath(sddl));
    if (!parsed.Get()) return readers;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(parsed.Get(), &present, &dacl, &defaulted)) return readers;
    // A missing or null DACL grants everyone everything, so Everyone alone is reported rather than
    // every group.
    if (!present || !dacl) {
        readers.push_back(kBroadGroups[0].name);
        return readers;
    }
    for (const auto& group : kBroadGroups)
        if (Reads(sddl, group.sid, false)) readers.push_back(group.name);
    return readers;
}

// Empty SIDs are skipped, and true comes from the first SID that has an allow entry; a deny entry
// for one SID does not stop the others from being checked.
bool LetsRead(const std::string& sddl, const std::vector<std::string>& sids) {
    for (const std::string& sid : sids)
        if (!sid.empty() && Reads(sddl, WidePath(sid), false)) return true;
    return false;
}

// Asks only for the owner and DACL, so the text has no group or SACL part; a failure at either
// step returns "".
std::string SecurityOf(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring wide = WidePath(path);
    if (::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return std::string();
    wchar_t* text = nullptr;
    std::string security;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr)) {
        security = PathFromWide(text, wcslen(text));
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return security;
}

// The DACL and owner pointers point into `parsed`, which lives until SetNamedSecurityInfoW
// returns.
unsigned long ApplySecurity(const std::string& path, const std::string& sddl) {
    const TParsed parsed(WidePath(sddl));
    if (!parsed.Get()) return ::GetLastError();
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    ::GetSecurityDescriptorDacl(parsed.Get(), &present, &dacl, &defaulted);
    ::GetSecurityDescriptorOwner(parsed.Get(), &owner, &defaulted);
    // PROTECTED stops the parent folder's inheritable entries from being merged into the new DACL.
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION;
    // The owner is set only when the SDDL has an "O:" part; otherwise the file keeps its current
    // owner.
    if (owner) what |= OWNER_SECURITY_INFORMATION;
    std::wstring wide = WidePath(path);
    return ::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
}

}  // namespace tarvik::system
