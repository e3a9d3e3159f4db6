/*
 * Registers, removes and reads Task Scheduler tasks through its COM interfaces, resolves account
 * names and SIDs, and prepares the task's folder on disk. Each task call builds a TTaskPlace,
 * which opens a COM apartment, connects to the service, splits the task's full name into folder
 * and task, and opens the folder. COM pointers, BSTRs and LocalAlloc'd SIDs are held in small
 * owners that release them on scope exit. COM failures become Exceptions through Check, and Win32
 * failures through CheckWin32.
 */
#include "platform/ScheduledTasks.h"

#include <windows.h>
#include <aclapi.h>
#include <oleauto.h>
#include <sddl.h>
#include <taskschd.h>

#include <cstdio>
#include <memory>

#include "platform/Errors.h"
#include "platform/windows/AccessLists.h"
#include "platform/windows/WideText.h"

namespace tarvik {
namespace {

using system::PathFromWide;
using system::WidePath;

// A COM interface pointer released when it goes.
template <class T>
class TCom {
public:
    TCom() = default;
    ~TCom() {
        if (p_) p_->Release();
    }
    TCom(const TCom&) = delete;
    TCom& operator=(const TCom&) = delete;
    // Hands the inner pointer's address to a COM call that fills it in; the object then owns that
    // reference.
    T** Out() { return &p_; }
    // Not copyable, so each interface is released exactly once.
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

private:
    T* p_ = nullptr;
};

// A BSTR freed when it goes.
class TBstr {
public:
    TBstr() = default;
    explicit TBstr(const std::string& text) : b_(::SysAllocString(WidePath(text).c_str())) {}
    ~TBstr() { ::SysFreeString(b_); }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    BSTR Get() const { return b_; }
    BSTR* Out() { return &b_; }
    // SysStringLen gives the length, so the whole BSTR is converted; a null BSTR gives "".
    std::string Utf8() const { return b_ ? PathFromWide(b_, ::SysStringLen(b_)) : std::string(); }

private:
    BSTR b_ = nullptr;
};

struct TLocalFree {
    void operator()(void* p) const { ::LocalFree(p); }
};

void Check(HRESULT result, const char* what) {
    if (SUCCEEDED(result)) return;
    char text[128];
    // The code is printed as eight hex digits, for example "registering the task failed
    // (0x80070005)"; a longer `what` is cut to fit 128 characters.
    std::snprintf(text, sizeof text, "%s failed (0x%08lX)", what, static_cast<unsigned long>(result));
    throw Exception(text);
}

void CheckWin32(DWORD error, const std::string& what) {
    if (error == ERROR_SUCCESS) return;
    char text[32];
    // Only the suffix goes through the fixed buffer; `what` is joined as a std::string, so a long
    // path is kept whole.
    std::snprintf(text, sizeof text, " failed (error %lu)", static_cast<unsigned long>(error));
    throw Exception(what + text);
}

// Either a missing file or a missing path counts as absent, so callers report "not there" instead
// of throwing.
bool IsAbsent(HRESULT result) {
    return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// COM on this thread for as long as it lives.
class TComApartment {
public:
    // S_FALSE also counts as success and needs its matching CoUninitialize; a failure such as
    // another threading mode leaves ok_ false and uninitializes nothing.
    TComApartment() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    ~TComApartment() {
        if (ok_) ::CoUninitialize();
    }

private:
    bool ok_;
};

void Connect(TCom<ITaskService>& service) {
    Check(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                             reinterpret_cast<void**>(service.Out())),
          "the Task Scheduler");
    VARIANT none;
    ::VariantInit(&none);
    // The four empty VARIANTs connect to the local computer with the caller's own credentials.
    Check(service->Connect(none, none, none, none), "connecting to the Task Scheduler");
}

// "\Folder\Task" split at its last backslash.
void Split(const std::string& name, std::string& folder, std::string& task) {
    const size_t slash = name.find_last_of('\\');
    // "\A\Nightly" gives folder "\A" and task "Nightly". Both "\Nightly" (slash at 0) and
    // "Nightly" (no slash) give the root folder "\" and task "Nightly".
    folder = slash == 0 || slash == std::string::npos ? "\\" : name.substr(0, slash);
    task = slash == std::string::npos ? name : name.substr(slash + 1);
}

// The folder `name`; false when it does not exist.
bool OpenFolder(ITaskService* service, const std::string& name, TCom<ITaskFolder>& folder) {
    // The temporary BSTR lives until the end of this statement, long enough for GetFolder to use
    // it.
    const HRESULT opened = service->GetFolder(TBstr(name).Get(), folder.Out());
    if (IsAbsent(opened)) return false;
    Check(opened, "opening the Task Scheduler's folder");
    return true;
}

// The Task Scheduler, connected in an apartment of its own for as long as the object lives, and
// the folder of the task `name` when there is one.
struct TTaskPlace {
    explicit TTaskPlace(const std::string& name) {
        Connect(service);
        Split(name, folderName, taskName);
        found = OpenFolder(service.Get(), folderName, folder);
    }
    // Declared first, so COM is initialized before `service` connects and uninitialized only after
    // `folder` and `service` have been released, since members are destroyed in reverse order.
    const TComApartment apartment;
    TCom<ITaskService> service;
    std::string folderName;
    std::string taskName;
    TCom<ITaskFolder> folder;
    // False when the folder is missing; RegisterScheduledTask then creates it, while the read and
    // remove calls report nothing found.
    bool found = false;
};

TScheduledTask Read(IRegisteredTask* task) {
    TScheduledTask read;
    TBstr path, xml;
    Check(task->get_Path(path.Out()), "reading a task's name");
    Check(task->get_Xml(xml.Out()), "reading a task's definition");
    read.name = path.Utf8();
    read.definition = xml.Utf8();
    return read;
}

using TSid = std::unique_ptr<void, TLocalFree>;

// The SID of the well-known service accounts by their English names, for systems that name
// them in another language.
TSid ServiceAccount(const std::wstring& account) {
    static const struct {
        const wchar_t* name;
        const wchar_t* sid;
    } kServiceAccounts[] = {
        {L"SYSTEM", L"S-1-5-18"},          {L"LOCAL SYSTEM", L"S-1-5-18"},   {L"LOCALSYSTEM", L"S-1-5-18"},
        {L"LOCAL SERVICE", L"S-1-5-19"},   {L"LOCALSERVICE", L"S-1-5-19"},   {L"NETWORK SERVICE", L"S-1-5-20"},
        {L"NETWORKSERVICE", L"S-1-5-20"},
    };
    std::wstring name = account;
    const size_t slash = name.find(L'\\');
    if (slash != std::wstring::npos) {
        // Only names in the NT AUTHORITY domain, compared case-insensitively over the part before
        // the backslash, are matched; any other domain gives null.
        if (::CompareStringOrdinal(name.c_str(), static_cast<int>(slash), L"NT AUTHORITY", -1, TRUE) != CSTR_EQUAL)
            return nullptr;
        name = name.substr(slash + 1);
    }
    for (const auto& a : kServiceAccounts) {
        // For example "nt authority\LocalService" becomes "LocalService", which matches
        // LOCALSERVICE and gives S-1-5-19.
        if (::CompareStringOrdinal(name.c_str(), -1, a.name, -1, TRUE) != CSTR_EQUAL) continue;
        PSID sid = nullptr;
        if (::ConvertStringSidToSidW(a.sid, &sid)) return TSid(sid);
    }
    return nullptr;
}

TSid SidOf(const std::string& account) {
    if (account.empty()) return nullptr;
    const std::wstring wide = WidePath(account);
    PSID converted = nullptr;
    // Text that looks like a SID and parses as one is taken as-is, without a name lookup.
    if (wide.size() > 4 && (wide[0] == L'S' || wide[0] == L's') && wide[1] == L'-' &&
        ::ConvertStringSidToSidW(wide.c_str(), &converted))
        return TSid(converted);
    // The first lookup is given no buffers and only reports the sizes that are needed; a size of
    // zero means the name is unknown.
    DWORD sidSize = 0, domainSize = 0;
    SID_NAME_USE use;
    ::LookupAccountNameW(nullptr, wide.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
    if (sidSize > 0) {
        TSid sid(::LocalAlloc(LPTR, sidSize));
        // One extra character is allowed for the terminator when sizing the domain buffer.
        std::wstring domain(domainSize + 1, L'\0');
        if (sid && ::LookupAccountNameW(nullptr, wide.c_str(), sid.get(), &sidSize, domain.data(), &domainSize, &use))
            return sid;
    }
    // Used when the name is unknown to the lookup, for example a service account spelled in
    // English on a system that names it in another language.
    return ServiceAccount(wide);
}

std::string SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return std::string();
    const std::string out = PathFromWide(text, wcslen(text));
    ::LocalFree(text);
    return out;
}

}  // namespace

void RegisterScheduledTask(const std::string& name, const std::string& definition, const std::string& account,
                           TTaskLogon logon) {
    TTaskPlace place(name);
    TCom<ITaskFolder>& folder = place.folder;
    if (!place.found) {
        TCom<ITaskFolder> root;
        Check(place.service->GetFolder(TBstr("\\").Get(), root.Out()), "opening the Task Scheduler's folders");
        VARIANT none;
        ::VariantInit(&none);
        Check(root->CreateFolder(TBstr(place.folderName).Get(), none, folder.Out()), "creating the task's folder");
    }
    // The account by the name the system gives its SID, in its own language.
    const std::string sid = AccountSid(account);
    // An account with no SID is passed to the Task Scheduler exactly as given.
    const TBstr accountText(sid.empty() ? account : AccountName(sid));
    VARIANT user, none;
    ::VariantInit(&user);
    ::VariantInit(&none);
    user.vt = VT_BSTR;
    // The VARIANT borrows accountText's BSTR, which lives until the function returns, so the
    // VARIANT is not cleared.
    user.bstrVal = accountText.Get();
    // Service accounts use the service-account logon, managed accounts use the password logon, and
    // every other value uses S4U.
    const TASK_LOGON_TYPE type = logon == TTaskLogon::kServiceAccount   ? TASK_LOGON_SERVICE_ACCOUNT
                                 : logon == TTaskLogon::kManagedAccount ? TASK_LOGON_PASSWORD
                                                                        : TASK_LOGON_S4U;
    TCom<IRegisteredTask> task;
    // TASK_CREATE_OR_UPDATE replaces a task of the same name. The two empty VARIANTs pass no
    // password and no security descriptor.
    Check(folder->RegisterTask(TBstr(place.taskName).Get(), TBstr(definition).Get(), TASK_CREATE_OR_UPDATE, user, none, type,
                               none, task.Out()),
          "registering the task");
}

bool RemoveScheduledTask(const std::string& name) {
    TTaskPlace place(name);
    if (!place.found) return false;
    const HRESULT removed = place.folder->DeleteTask(TBstr(place.taskName).Get(), 0);
    // A task missing from an existing folder also returns false.
    if (IsAbsent(removed)) return false;
    Check(removed, "removing the task");
    return true;
}

std::optional<TScheduledTask> ScheduledTask(const std::string& name) {
    TTaskPlace place(name);
    if (!place.found) return std::nullopt;
    TCom<IRegisteredTask> task;
    const HRESULT found = place.folder->GetTask(TBstr(place.taskName).Get(), task.Out());
    if (IsAbsent(found)) return std::nullopt;
    Check(found, "reading the task");
    return Read(task.Get());
}

std::string AccountSid(const std::string& account) {
    const TSid sid = SidOf(account);
    return sid ? SidText(sid.get()) : std::string();
}

std::string AccountName(const std::string& sidText) {
    PSID sid = nullptr;
    // Input that is not a SID string, or a SID with no account, is returned unchanged, so the
    // result is always printable.
    if (!::ConvertStringSidToSidW(WidePath(sidText).c_str(), &sid)) return sidText;
    const TSid owned(sid);
    wchar_t name[256], domain[256];
    DWORD nameLength = 256, domainLength = 256;
    SID_NAME_USE use;
    if (!::LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use)) return sidText;
    // Gives "DOMAIN\name" when the lookup names a domain, and the bare name otherwise.
    return PathFromWide(domainLength ? std::wstring(domain) + L"\\" + name : std::wstring(name));
}

std::string FullPath(const std::string& path) {
    const std::wstring wide = WidePath(path);
    // The first call is given no buffer and returns the size needed, terminator included; the
    // second returns the length written, without the terminator.
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // A result that does not fit the buffer, which can happen if the current folder changes
    // between the two calls, falls back to the path as given.
    if (written == 0 || written >= length) return path;
    full.resize(written);
    return PathFromWide(full);
}

bool AccountMayRead(const std::string& path, const std::string& account) {
    const std::string security = system::SecurityOf(path);
    // When the security cannot be read, the account is assumed to be able to read.
    if (security.empty()) return true;
    // Group membership is not checked; the account's own SID stands alongside Everyone, Users and
    // Authenticated Users, so an entry for any of them counts. An account with no SID contributes
    // nothing.
    return system::LetsRead(security, {AccountSid(account), "S-1-1-0", "S-1-5-32-545", "S-1-5-11"});
}

std::string ProgramDataFolder() {
    wchar_t folder[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"ProgramData", folder, MAX_PATH);
    // A value that does not fit in MAX_PATH gives "" rather than a truncated path.
    if (length == 0 || length >= MAX_PATH) return std::string();
    return PathFromWide(folder, length);
}

bool PrepareTaskFolder(const std::string& path, const std::vector<std::string>& writers) {
    const std::wstring wide = WidePath(path);
    bool made = false;
    if (::CreateDirectoryW(wide.c_str(), nullptr)) {
        made = true;
    } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
        CheckWin32(::GetLastError(), "creating " + path);
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // Whether the folder was just made or already existed, it must be a real directory and not a
    // reparse point, so the ACL is never applied through a link to somewhere else.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw Exception(path + " is not a folder of its own");

    std::vector<std::string> sids;
    // Every writer is resolved before anything is written, so an unknown account throws while the
    // folder's security is still unchanged.
    for (const std::string& writer : writers) {
        const std::string sid = AccountSid(writer);
        if (sid.empty()) throw Exception(writer + ": no such account");
        sids.push_back(sid);
    }
    const std::string before = system::SecurityOf(path);
    CheckWin32(system::ApplySecurity(path, system::TaskFolderSecurity(sids)), "setting the owner and ACL of " + path);
    // Reports a change when the folder was created or when its owner-and-DACL text differs from
    // what was read before the write.
    return made || system::SecurityOf(path) != before;
}

}  // namespace tarvik
