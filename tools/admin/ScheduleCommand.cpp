/*
 * Carries out the schedule command. It checks the options, then lists, removes or registers the
 * nightly task of a target table, fills the document's table, result and details, and prints a
 * message unless JSON was asked for. Registering resolves the program path, settings directory and
 * account, and prepares a work folder that every nightly task's account may write. It then
 * compares the wanted task with the one registered under the same name, so an identical task is
 * not registered again. Accounts are compared by SID where one can be found.
 */
#include "tools/admin/ScheduleCommand.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "platform/ExecutablePath.h"
#include "platform/Files.h"
#include "platform/ScheduledTasks.h"
#include "run/GenerationRun.h"
#include "settings/UConfigSistemaQOR.h"
#include "tools/admin/ExitStatus.h"
#include "tools/admin/Files.h"
#include "tools/admin/Messages.h"
#include "tools/admin/TaskDefinition.h"
#include "tools/admin/Text.h"

namespace tarvik::admin {
namespace {

// An account by its SID where the system can tell it, so that a name and its SID, or one name
// in two spellings, compare as one account.
std::string Comparable(const std::string& account) {
    // An account with no SID is compared by its text exactly as given.
    const std::string sid = AccountSid(account);
    return sid.empty() ? account : sid;
}

// The task as the Task Scheduler gave it back, its account by name (it may store a SID).
TScheduleListing Shown(const TScheduledTask& task) {
    // A stored account beginning with S-1- is taken as a SID and shown by its name instead.
    TScheduleListing listing = ListingOf(task.name, ReadNightlyTask(task.definition));
    if (listing.account.rfind("S-1-", 0) == 0) listing.account = AccountName(listing.account);
    return listing;
}

// An argument in quotes, as it came (UTF-8, from the command line).
std::string QuotedArgument(const std::string& argument) { return "\"" + argument + "\""; }

// Empty listing fields print the not-given-back message rather than a blank.
std::string OrNotGivenBack(const std::string& value) { return value.empty() ? admin_messages::kNotGivenBack : value; }

// The nightly tasks there are: one per table, each by its own name.
std::vector<TScheduledTask> NightlyTasks() {
    // Only tables 0 and 1 are looked up, and an unregistered table adds nothing, so the result
    // holds zero, one or two tasks.
    std::vector<TScheduledTask> tasks;
    for (const int table : {0, 1})
        if (std::optional<TScheduledTask> task = ScheduledTask(NightlyTaskName(TargetTableFor(table))))
            tasks.push_back(*task);
    return tasks;
}

// With a table given, only that table's task is kept; without one, every nightly task found is
// listed.
void ListTasks(const TScheduleOptions& options, TScheduleOutcome& outcome) {
    outcome.action = "list";
    for (const TScheduledTask& task : NightlyTasks()) {
        TScheduleListing listing = Shown(task);
        if (!options.table.empty() && listing.table != options.table) continue;
        outcome.tasks.push_back(listing);
    }
}

void RemoveTask(const TScheduleOptions& options, TScheduleOutcome& outcome) {
    outcome.action = "remove";
    // The task is read before removal so the outcome can show what was taken away; it is listed
    // only when removal reported a change and a task had been read.
    const std::string name = NightlyTaskName(options.table);
    const std::optional<TScheduledTask> registered = ScheduledTask(name);
    outcome.changed = RemoveScheduledTask(name);
    if (outcome.changed && registered) outcome.tasks.push_back(Shown(*registered));
}

// Every check comes before anything changes: a directory given and present, a settings file in it,
// an account with a SID, and a known ProgramData folder. Only then are the work folder and the
// task touched.
void RegisterTask(const TScheduleOptions& options, TScheduleOutcome& outcome, TConsole& console) {
    outcome.action = "register";
    if (options.directory.empty()) throw EUsage(admin_messages::kScheduleNeedsDirectory);
    RequireDirectory(options.directory);
    TNightlyTask task;
    task.program = ExecutableDirectory() + ExecutableFileName();
    task.directory = FullPath(options.directory);
    task.table = options.table;
    task.at = options.at;
    if (options.user) task.account = *options.user;
    const std::string settings = WithDirectorySeparator(task.directory) + TConfigSistemaQOR::kFileName;
    if (!IsRegularFile(settings)) throw ECannotDo(Fill(admin_messages::kNoSettingsToSchedule, {settings}));
    if (AccountSid(task.account).empty()) throw EUsage(Fill(admin_messages::kNoSuchAccount, {QuotedArgument(task.account)}));
    const std::string programData = ProgramDataFolder();
    if (programData.empty()) throw ECannotDo(admin_messages::kNoProgramData);
    task.workFolder = WithDirectorySeparator(programData) + "Tarvik";

    // The folder is written by every nightly run's account: this one and the other tables'.
    const std::string name = NightlyTaskName(task.table);
    // Writers start with this task's account and gain every other nightly task's account that
    // still resolves to a SID. The task under this name is kept for comparison instead, and its
    // old account is not added.
    std::vector<std::string> writers{task.account};
    std::optional<TRegisteredNightlyTask> registered;
    for (const TScheduledTask& other : NightlyTasks()) {
        TRegisteredNightlyTask read = ReadNightlyTask(other.definition);
        if (other.name == name) {
            registered = read;
        } else if (!read.account.empty() && !AccountSid(read.account).empty()) {
            writers.push_back(read.account);
        }
    }
    // A change to the folder counts toward the outcome even when the task itself stays the same.
    const bool folderChanged = PrepareTaskFolder(task.workFolder, writers);

    // Both accounts are turned into SIDs on copies before comparing, so a SID stored by the
    // scheduler still matches the name given on the command line.
    bool same = false;
    if (registered) {
        TNightlyTask wanted = task;
        wanted.account = Comparable(wanted.account);
        registered->account = Comparable(registered->account);
        same = IsSameNightlyTask(*registered, wanted);
    }
    // Only a new or differing task is registered; an identical one is left untouched.
    if (!same) RegisterScheduledTask(name, NightlyTaskDefinition(task), task.account, TaskLogonFor(task.account));
    // Windows would only tell at night, in the run's record.
    if (!AccountMayRead(settings, task.account))
        console.err << Fill(admin_messages::kTaskCannotRead, {settings, task.account, QuotedArgument(task.account)});
    // For example, an identical task whose folder had to be prepared still reports a change and
    // gets the result "registered".
    outcome.changed = !same || folderChanged;
    // The listing shows the task as it was wanted, not as read back from the scheduler.
    outcome.tasks.push_back(ListingOf(task));
}

}  // namespace

// DIR is not required here because only registering needs it; RegisterTask checks for it. --at
// shows its default in the help.
CLI::App* AddScheduleOptions(CLI::App& app, TScheduleOptions& options) {
    CLI::App* command = app.add_subcommand("schedule", admin_messages::kScheduleHelp);
    command->add_option("DIR", options.directory, admin_messages::kDirectoryHelp);
    command->add_option("--table", options.table,
                        Fill(admin_messages::kScheduleTableHelp, {TargetTableFor(0), TargetTableFor(1)}));
    command->add_option("--at", options.at, admin_messages::kAtHelp)->capture_default_str()->type_name("HH:MM");
    command->add_option("--user", options.user, admin_messages::kScheduleUserHelp)->type_name("ACCOUNT");
    command->add_flag("--remove", options.remove, admin_messages::kScheduleRemoveHelp);
    command->add_flag("--list", options.list, admin_messages::kScheduleListHelp);
    command->add_flag("--json", options.json, admin_messages::kJsonHelp);
    return command;
}

// Checks run in this order: --list together with --remove, an unknown table, a missing table
// unless listing, a bad time, and an empty --user. The time is checked for list and remove too.
int ScheduleNightlyRun(const TScheduleOptions& options, TConsole& console, TDocument& document) {
    document.command = "schedule";
    if (options.list && options.remove) throw EUsage(admin_messages::kScheduleOneAction);
    if (!options.table.empty()) {
        if (options.table != TargetTableFor(0) && options.table != TargetTableFor(1))
            throw EUsage(Fill(admin_messages::kBadTable, {QuotedArgument(options.table), TargetTableFor(0), TargetTableFor(1)}));
        document.table = options.table;
    } else if (!options.list) {
        throw EUsage(admin_messages::kScheduleNeedsTable);
    }
    if (!IsTimeOfDay(options.at)) throw EUsage(Fill(admin_messages::kBadTimeOfDay, {QuotedArgument(options.at)}));
    if (options.user && options.user->empty()) throw EUsage(Fill(admin_messages::kEmptyOption, {"--user"}));

    // Without --list or --remove the command registers.
    TScheduleOutcome outcome;
    if (options.list) {
        ListTasks(options, outcome);
        document.result = "listed";
    } else if (options.remove) {
        RemoveTask(options, outcome);
        document.result = outcome.changed ? "removed" : "unchanged";
    } else {
        RegisterTask(options, outcome, console);
        document.result = outcome.changed ? "registered" : "unchanged";
    }
    document.details = ScheduleDetails(outcome);
    // With --json nothing is printed here; the document alone carries the outcome.
    if (options.json) return kExitDone;

    // The name is used only by the remove and register messages.
    const std::string name = NightlyTaskName(options.table);
    if (outcome.action == "list") {
        for (const TScheduleListing& t : outcome.tasks)
            console.out << Fill(admin_messages::kTaskListed, {t.name, OrNotGivenBack(t.at), OrNotGivenBack(t.account),
                                                               OrNotGivenBack(t.workingDirectory), OrNotGivenBack(t.record)});
        // When no task matched, the message names the folder the tasks live in.
        if (outcome.tasks.empty()) console.out << Fill(admin_messages::kNoTasks, {NightlyTaskFolder()});
    } else if (outcome.action == "remove") {
        console.out << Fill(outcome.changed ? admin_messages::kTaskRemoved : admin_messages::kNoTask, {name});
    } else if (outcome.changed) {
        // A register outcome always holds exactly one listing, pushed last in RegisterTask.
        const TScheduleListing& t = outcome.tasks.front();
        console.out << Fill(admin_messages::kTaskRegistered, {name, t.at, t.account, t.workingDirectory});
    } else {
        console.out << Fill(admin_messages::kTaskUnchanged, {name});
    }
    return kExitDone;
}

}  // namespace tarvik::admin
