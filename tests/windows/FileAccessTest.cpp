// The settings files' ACL and the nightly task's folder as Windows' own security calls read them
// back: every ACE, its rights and flags, whether the DACL is protected, and who owns the folder.
// The descriptors are read back as the system parses them; on files, Wine keeps only the Unix
// mode that comes nearest to an ACL (Everyone's entry becomes the bits for others), so what a
// file holds is checked as far as that shows: who but its owner may read it.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FileAccess.h"
#include "platform/ScheduledTasks.h"
#include "platform/windows/AccessLists.h"
#include "platform/windows/WideText.h"
#include "tests/support/TempDir.h"

namespace tarvik {
namespace {

using test::TTempDir;

// One ACE as read back: its kind, the SID as text, the rights and the inheritance flags.
struct TAce {
    bool allowed;
    std::string sid;
    DWORD mask;
    BYTE flags;
    bool operator==(const TAce&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TAce& ace) {
    return out << (ace.allowed ? "allow " : "deny ") << ace.sid << " 0x" << std::hex << ace.mask << " flags 0x"
               << static_cast<int>(ace.flags) << std::dec;
}

std::string SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return "?";
    const std::string out = system::PathFromWide(text, wcslen(text));
    ::LocalFree(text);
    return out;
}

struct TSecurity {
    std::string owner;
    bool isProtected = false;
    std::vector<TAce> aces;
};

TSecurity FromDescriptor(PSECURITY_DESCRIPTOR descriptor) {
    TSecurity read;
    PSID owner = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    read.owner = owner ? SidText(owner) : "";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    read.isProtected = control & SE_DACL_PROTECTED;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        if (!::GetAce(dacl, i, reinterpret_cast<void**>(&header))) break;
        const auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        read.aces.push_back({header->AceType == ACCESS_ALLOWED_ACE_TYPE,
                             SidText(const_cast<DWORD*>(&ace->SidStart)), ace->Mask, header->AceFlags});
    }
    return read;
}

// The descriptor the SDDL text says, as the system parses it.
TSecurity Parsed(const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(system::WidePath(sddl).c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        ADD_FAILURE() << "not SDDL: " << sddl;
        return TSecurity();
    }
    TSecurity read = FromDescriptor(descriptor);
    ::LocalFree(descriptor);
    return read;
}

TSecurity ReadSecurity(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring wide = system::WidePath(path);
    const DWORD error = ::GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT,
                                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                                nullptr, nullptr, nullptr, &descriptor);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS)) << path;
    if (error != ERROR_SUCCESS) return TSecurity();
    TSecurity read = FromDescriptor(descriptor);
    ::LocalFree(descriptor);
    return read;
}

// Gives `path` the security descriptor `sddl` (owner and DACL as written there).
void SetSecurity(const std::string& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    std::wstring wide = system::WidePath(path);
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                                                       ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    EXPECT_EQ(::SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS))
        << path;
    ::LocalFree(descriptor);
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(system::WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const std::string kAdministrators = "S-1-5-32-544", kSystem = "S-1-5-18", kUsers = "S-1-5-32-545",
                  kLocalService = "S-1-5-19", kNetworkService = "S-1-5-20";
constexpr DWORD kRead = FILE_GENERIC_READ;
constexpr DWORD kModify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

const std::string kOwner = "S-1-5-21-1-2-3-1001";

TEST(FileAccessTest, TheSettingsFilesDaclIsExactlyWhatIsAsked) {
    const struct {
        const char* what;
        std::string owner;
        std::vector<std::string> readers;
        std::vector<TAce> aces;
    } cases[] = {
        {"the owner alone", kOwner, {""},
         {{true, kAdministrators, FILE_ALL_ACCESS, 0}, {true, kSystem, FILE_ALL_ACCESS, 0}, {true, kOwner, kRead, 0}}},
        {"the task's account and the owner", kOwner, {kLocalService},
         {{true, kAdministrators, FILE_ALL_ACCESS, 0},
          {true, kSystem, FILE_ALL_ACCESS, 0},
          {true, kLocalService, kRead, 0},
          {true, kOwner, kRead, 0}}},
        {"the task's account, the owner left out", "", {kNetworkService},
         {{true, kAdministrators, FILE_ALL_ACCESS, 0}, {true, kSystem, FILE_ALL_ACCESS, 0},
          {true, kNetworkService, kRead, 0}}},
        {"the reader is the owner: one entry", kOwner, {kOwner},
         {{true, kAdministrators, FILE_ALL_ACCESS, 0}, {true, kSystem, FILE_ALL_ACCESS, 0}, {true, kOwner, kRead, 0}}},
        // An administrator who wrote the files elevated: Windows makes the group their owner.
        {"the owner is Administrators: full control stays", kAdministrators, {kLocalService},
         {{true, kAdministrators, FILE_ALL_ACCESS, 0},
          {true, kSystem, FILE_ALL_ACCESS, 0},
          {true, kLocalService, kRead, 0}}},
        {"the reader is SYSTEM", kOwner, {kSystem},
         {{true, kAdministrators, FILE_ALL_ACCESS, 0}, {true, kSystem, FILE_ALL_ACCESS, 0}, {true, kOwner, kRead, 0}}},
        // The window's user is let read too when the files belong to Administrators.
        {"the window's user and the task's account, the owner Administrators", kAdministrators,
         {kLocalService, kOwner, kLocalService},
         {{true, kAdministrators, FILE_ALL_ACCESS, 0},
          {true, kSystem, FILE_ALL_ACCESS, 0},
          {true, kLocalService, kRead, 0},
          {true, kOwner, kRead, 0}}},
    };
    for (const auto& c : cases) {
        const std::string dacl = system::SettingsFileDacl(c.owner, c.readers);
        const TSecurity read = Parsed(dacl);
        EXPECT_TRUE(read.isProtected) << c.what << ": the folder's entries would be inherited: " << dacl;
        EXPECT_EQ(read.aces, c.aces) << c.what << ": " << dacl;
        EXPECT_EQ(system::BroadReadersIn(dacl), std::vector<std::string>()) << c.what;
    }
}

TEST(FileAccessTest, TheTaskFolderIsWritableByTheTasksAccountsAlone) {
    constexpr BYTE kInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    const std::vector<TAce> base = {{true, kAdministrators, FILE_ALL_ACCESS, kInherit},
                                    {true, kSystem, FILE_ALL_ACCESS, kInherit},
                                    {true, kUsers, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, kInherit}};
    const struct {
        std::vector<std::string> writers;
        std::vector<std::string> writing;
    } cases[] = {
        {{kLocalService}, {kLocalService}},
        {{kLocalService, kNetworkService, kLocalService}, {kLocalService, kNetworkService}},
        // Users and SYSTEM keep what they have: a writer never widens Users' access.
        {{kUsers, kSystem, kOwner}, {kOwner}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        const std::string security = system::TaskFolderSecurity(c.writers);
        const TSecurity read = Parsed(security);
        std::vector<TAce> expected = base;
        for (const std::string& w : c.writing) expected.push_back({true, w, kModify, kInherit});
        EXPECT_EQ(read.owner, kAdministrators) << security;
        EXPECT_TRUE(read.isProtected) << security;
        EXPECT_EQ(read.aces, expected) << security;
    }
}

TEST(FileAccessTest, BroadReadersAreTheGroupsTheAclLetsRead) {
    using V = std::vector<std::string>;
    const struct {
        const char* sddl;
        V readers;
    } cases[] = {
        {"D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;FR;;;LS)", V{}},
        {"D:P(A;;FR;;;WD)", V{"Everyone"}},
        {"D:P(A;;FR;;;BU)(A;;0x1200a9;;;AU)", V{"Users", "Authenticated Users"}},
        {"D:P(A;;GR;;;IU)(A;;GA;;;BG)", V{"Interactive", "Guests"}},
        {"D:P(A;;FA;;;AN)", V{"Anonymous Logon"}},
        // Inherited entries read as any other.
        {"D:AI(A;ID;0x1200a9;;;BU)(A;ID;FA;;;BA)", V{"Users"}},
        // Denied first: Windows reads the first entry that speaks of reading.
        {"D:P(D;;FR;;;WD)(A;;FR;;;WD)", V{}},
        {"D:P(A;;FR;;;BU)(D;;FR;;;BU)", V{"Users"}},
        // Rights that do not read the contents.
        {"D:P(A;;0x100000;;;WD)(A;;FW;;;BU)", V{}},
        // For what the folder would hand down, not for the file.
        {"D:P(A;OIIO;FR;;;BU)", V{}},
        {"not a descriptor", V{}},
    };
    for (const auto& c : cases) EXPECT_EQ(system::BroadReadersIn(c.sddl), c.readers) << c.sddl;
}

TEST(FileAccessTest, WhetherTheTasksAccountMayReadTheSettings) {
    const std::vector<std::string> account{kLocalService, "S-1-1-0", kUsers};
    const struct {
        std::string sddl;
        bool reads;
    } cases[] = {
        {system::SettingsFileDacl(kOwner, kLocalService), true},
        {system::SettingsFileDacl(kOwner, kNetworkService), false},
        {system::SettingsFileDacl(kOwner, ""), false},
        {"D:P(A;;FA;;;BA)(A;;0x1200a9;;;BU)", true},
        {"D:P(D;;FR;;;LS)(A;;FR;;;LS)", false},
        {"D:P(A;;FW;;;LS)", false},
        {"D:P(A;OIIO;FR;;;LS)", false},
        {"not a descriptor", false},
    };
    for (const auto& c : cases) EXPECT_EQ(system::LetsRead(c.sddl, account), c.reads) << c.sddl;
}

TEST(FileAccessTest, ReadersAreAccountsOfTheirOwn) {
    for (const char* reader : {"NT AUTHORITY\\LOCAL SERVICE", "LOCAL SERVICE", "LocalService", "S-1-5-19",
                               "NT AUTHORITY\\NETWORK SERVICE", "SYSTEM", ""})
        EXPECT_NO_THROW(RequireReader({reader, true})) << reader;
    for (const char* reader : {"tarvik-no-such-account", "LOJA\\no-such-one", "Everyone", "BUILTIN\\Users",
                               "S-1-5-32-545", "NT AUTHORITY\\Authenticated Users"})
        EXPECT_THROW(RequireReader({reader, true}), EFileAccessError) << reader;
}

TEST(FileAccessTest, AccountsByNameAndSid) {
    const struct {
        const char* account;
        std::string sid;
    } cases[] = {
        {"NT AUTHORITY\\LOCAL SERVICE", kLocalService},
        {"nt authority\\localservice", kLocalService},
        {"S-1-5-19", kLocalService},
        {"NETWORK SERVICE", kNetworkService},
        {"NT AUTHORITY\\SYSTEM", kSystem},
        {"BUILTIN\\Administrators", kAdministrators},
        {"OTHER\\LOCAL SERVICE", ""},
        {"tarvik-no-such-account", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AccountSid(c.account), c.sid) << c.account;
    EXPECT_EQ(AccountSid(AccountName(kLocalService)), kLocalService) << AccountName(kLocalService);
}

// Wine takes a file's DACL without keeping it: it reads back what it makes of the file's Unix
// mode (SYSTEM, the owner, and Everyone for the bits of others).
bool UnderWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(FileAccessTest, TheAccessOnAFile) {
    TTempDir dir;
    const std::string file = dir.Write("sistema_qor.ini", "[ip]\n");
    SetSecurity(file, L"D:(A;;FA;;;WD)");
    // A file every user may read is told (under Wine, any file whose mode lets others read).
    EXPECT_EQ(BroadReaders(file), std::vector<std::string>{"Everyone"});
    const std::string open = SettingsFileAccessState(file);
    EXPECT_NE(open, "");
    ApplySettingsFileAccess(file, {"NT AUTHORITY\\LOCAL SERVICE", true});
    EXPECT_EQ(test::ReadWholeFile(file), "[ip]\n");
    if (!UnderWine()) {
        const TSecurity read = ReadSecurity(file);
        const TSecurity asked = Parsed(system::SettingsFileDacl(read.owner, kLocalService));
        EXPECT_TRUE(read.isProtected);
        EXPECT_EQ(read.aces, asked.aces);
        EXPECT_EQ(BroadReaders(file), std::vector<std::string>());
        EXPECT_NE(SettingsFileAccessState(file), open);
    }
    const std::string shut = SettingsFileAccessState(file);
    ApplySettingsFileAccess(file, {"S-1-5-19", true});
    EXPECT_EQ(SettingsFileAccessState(file), shut) << "the same access again changes nothing";

    EXPECT_THROW(ApplySettingsFileAccess(file, {"tarvik-no-such-account", true}), EFileAccessError);
    EXPECT_EQ(SettingsFileAccessState(file), shut) << "a refused reader leaves the file as it was";
    EXPECT_THROW(ApplySettingsFileAccess(dir.File("absent.ini"), {"", true}), EFileAccessError);
    EXPECT_EQ(SettingsFileAccessState(dir.File("absent.ini")), "");
    EXPECT_EQ(BroadReaders(dir.File("absent.ini")), std::vector<std::string>());
}

TEST(FileAccessTest, TheTaskFolderIsMadeOnceAndKept) {
    TTempDir dir;
    const std::string folder = dir.Path() + "Tarvik";
    EXPECT_TRUE(PrepareTaskFolder(folder, {"NT AUTHORITY\\LOCAL SERVICE"})) << "made";
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_FALSE(PrepareTaskFolder(folder, {"S-1-5-19", "LocalService"})) << "the same again";
    if (!UnderWine()) {
        const TSecurity read = ReadSecurity(folder);
        const TSecurity asked = Parsed(system::TaskFolderSecurity({kLocalService}));
        EXPECT_EQ(read.owner, kAdministrators);
        EXPECT_TRUE(read.isProtected);
        EXPECT_EQ(read.aces, asked.aces);
        SetSecurity(folder, L"D:(A;OICI;FA;;;WD)");
        EXPECT_TRUE(PrepareTaskFolder(folder, {"S-1-5-19"})) << "changed by hand, and put back";
        EXPECT_EQ(ReadSecurity(folder).aces, asked.aces);
    }
    EXPECT_THROW(PrepareTaskFolder(folder, {"tarvik-no-such-account"}), Exception);
    const std::string file = dir.Write("Tarvik-file", "x");
    EXPECT_THROW(PrepareTaskFolder(file, {"S-1-5-19"}), Exception) << "a file in the folder's place";
    EXPECT_THROW(PrepareTaskFolder(dir.Path() + "no\\such", {"S-1-5-19"}), Exception) << "no parent";
}

}  // namespace
}  // namespace tarvik
