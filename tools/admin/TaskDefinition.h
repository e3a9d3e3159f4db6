#pragma once
// The nightly run as a Windows scheduled task: the task's definition (the Task Scheduler's XML)
// and the command line it runs, the same run the Linux package's timer starts; the definition
// read back as the Task Scheduler returns it, and whether a registered task is the one asked
// for. Plain text building and reading, so it is the same on every system.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ScheduledTasks.h"

namespace tarvik::admin {

// The account the nightly run runs as unless told otherwise: a service account of Windows' own,
// without a password to store, that holds no right beyond a standard user's.
inline constexpr const char* kDefaultTaskAccount = "NT AUTHORITY\\LOCAL SERVICE";

struct TNightlyTask {
    std::string program;    // tarvik-admin.exe, its full path
    std::string directory;  // the settings files' folder, a full path
    std::string table;
    std::string at = "02:30";  // HH:MM, local time
    std::string account = kDefaultTaskAccount;
    // Where the run may write: its working folder (iphist.dat) and its record,
    // %ProgramData%\Tarvik, a full path.
    std::string workFolder;
};

// The task's name in the Task Scheduler: "\Tarvik\<table>"; its folder "\Tarvik".
std::string NightlyTaskName(const std::string& table);
std::string NightlyTaskFolder();

// One argument as Windows' command-line parsing reads it back whole: in double quotes when it
// holds a blank, a tab or a quote (or is empty), each quote escaped with a backslash and the
// backslashes before a quote or the closing quote doubled.
std::string QuotedWindowsArgument(const std::string& argument);

// A command line's arguments as a Windows program reads them (the C runtime's rules, which
// QuotedWindowsArgument writes for).
std::vector<std::string> SplitWindowsArguments(const std::string& commandLine);

// The run's record: <workFolder>\last-run-<table>.json.
std::string NightlyRecordPath(const TNightlyTask& task);

// The run's arguments: run DIR --table T --quiet --if-missing --wait-for-lock 900
// --record <workFolder>\last-run-T.json.
std::string NightlyRunArguments(const TNightlyTask& task);

// The well-known SID of a service account named by its name or its SID ("LOCAL SERVICE",
// "NT AUTHORITY\LocalService", "S-1-5-19", letter case aside); "" for any other account.
std::string ServiceAccountSid(const std::string& account);

// How the task logs `account` on: a service account as one, an account whose name ends in $
// as a managed one, any other without a stored password (S4U).
TTaskLogon TaskLogonFor(const std::string& account);

// The task's XML (UTF-8 texts, escaped for XML): every day at `at`, up to 30 minutes later,
// caught up when the machine was off, one at a time, at most 6 hours, on battery too; as
// `account` with the least privilege, in `workFolder`.
std::string NightlyTaskDefinition(const TNightlyTask& task);

// A task as the Task Scheduler gives its definition back. A value it does not hold (Wine's
// keeps neither the trigger, the principal nor the action) is "".
struct TRegisteredNightlyTask {
    std::string at;         // HH:MM of the trigger's start
    std::string account;    // the principal's UserId (a name or a SID, as stored)
    std::string program;    // the action's command
    std::string arguments;  // its arguments, as one command line
    std::string workingDirectory;
    std::string table;   // --table's value among the arguments
    std::string record;  // --record's value among the arguments
};
TRegisteredNightlyTask ReadNightlyTask(const std::string& xml);

// Whether the registered task runs what `wanted` asks for: the same program, arguments,
// working folder, time and account. Paths and account names are compared as Windows does,
// letter case aside, a service account by its SID (the caller gives other accounts as SIDs
// where it can tell them).
bool IsSameNightlyTask(const TRegisteredNightlyTask& registered, const TNightlyTask& wanted);

// A task as schedule shows it; "" for what the Task Scheduler did not give back.
struct TScheduleListing {
    std::string name, table, at, account, record, workingDirectory;
};
// The task `name` as registered: its table from its arguments, or else from its name.
TScheduleListing ListingOf(const std::string& name, const TRegisteredNightlyTask& task);
// The task as schedule asks for it.
TScheduleListing ListingOf(const TNightlyTask& task);

struct TScheduleOutcome {
    std::string action;  // register, remove, list
    bool changed = false;
    std::vector<TScheduleListing> tasks;
};

// schedule's details in its JSON document: {action, changed, tasks [{name, table, at, account,
// record, working_directory}]}, a value the Task Scheduler did not give back null.
nlohmann::json ScheduleDetails(const TScheduleOutcome& outcome);

// True for "HH:MM" with HH 00-23 and MM 00-59.
bool IsTimeOfDay(const std::string& text);

}  // namespace tarvik::admin
