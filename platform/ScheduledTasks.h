#pragma once
// Windows' Task Scheduler, as tarvik-admin schedules the nightly run there (on Linux the
// package's systemd timer does it), and the accounts and folder such a task needs. Windows
// only: windows/ScheduledTasks.cpp (the types build everywhere).

#include <optional>
#include <string>
#include <vector>

namespace tarvik {

// How the Task Scheduler logs the task's account on. None stores a password.
enum class TTaskLogon {
    kServiceAccount,  // SYSTEM, LOCAL SERVICE, NETWORK SERVICE
    kManagedAccount,  // a group managed service account ("DOMAIN\name$"): Windows fetches its password
    kUserAccount,     // any other account: S4U (no stored password, and no network credentials)
};

// Registers the task `name` ("\Folder\Task", folders made as needed) from its XML definition,
// replacing one of that name, to run as `account` logged on as `logon`. Throws Exception with
// the system's reason.
void RegisterScheduledTask(const std::string& name, const std::string& definition, const std::string& account,
                           TTaskLogon logon);

// Removes the task `name`; false when there was none. Throws Exception on any other failure.
bool RemoveScheduledTask(const std::string& name);

struct TScheduledTask {
    std::string name;        // "\Folder\Task"
    std::string definition;  // its XML, as the Task Scheduler gives it back (UTF-8)
};

// The task `name`, nullopt when there is none. Throws Exception on any other failure.
std::optional<TScheduledTask> ScheduledTask(const std::string& name);

// The account's SID as text ("S-1-5-19") for a name ("DOMAIN\name", "name", a service account
// by its English name) or a SID; "" when it names no account.
std::string AccountSid(const std::string& account);

// The account a SID names, as DOMAIN\name in the system's own language; the SID itself when it
// cannot be told.
std::string AccountName(const std::string& sid);

// `path` made whole (drive and folders) against the current folder, as a task needs it; the
// path itself when the system cannot.
std::string FullPath(const std::string& path);

// Whether the file's DACL lets `account` read it, by an entry naming that account or a group
// every account is in (Everyone, Users, Authenticated Users); true when it cannot be told.
bool AccountMayRead(const std::string& path, const std::string& account);

// %ProgramData% (C:\ProgramData), a full path; "" when the system does not say.
std::string ProgramDataFolder();

// Makes the folder `path` (its parent must exist) the nightly run's: owned by Administrators,
// nothing inherited, full control for Administrators and SYSTEM, read for Users, and read and
// write (files made, replaced and removed) for each account of `writers` (names or SIDs);
// what is in it inherits that. True when this changed the folder (made it, or changed its
// owner or ACL). Throws Exception with the system's reason.
bool PrepareTaskFolder(const std::string& path, const std::vector<std::string>& writers);

}  // namespace tarvik
