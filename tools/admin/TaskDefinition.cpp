/*
 * Builds the Task Scheduler XML for the nightly run and reads such XML back by plain string
 * search, with helpers for XML escaping, Windows command-line quoting and splitting, and
 * service-account names. NightlyTaskDefinition writes the principal, trigger, settings and action
 * from a TNightlyTask. ReadNightlyTask pulls the same fields out of returned XML and recovers
 * --table and --record by splitting the arguments with SplitWindowsArguments, which reverses the
 * QuotedWindowsArgument quoting that NightlyRunArguments applies. IsSameNightlyTask compares the
 * two sides, mapping service accounts to SIDs and comparing names case-insensitively. ListingOf
 * and ScheduleDetails turn either side into the JSON listing.
 */
#include "tools/admin/TaskDefinition.h"

#include <cstdint>

#include "tools/admin/JsonText.h"
#include "tools/admin/Text.h"

namespace tarvik::admin {
namespace {

// Escapes all five characters XML predefines, so the result fits element text and attribute values
// alike; every other byte, non-ASCII UTF-8 included, is copied unchanged.
std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c; break;
        }
    }
    return out;
}

// An element's character data with XML's references decoded; what is no reference stays as
// written.
std::string XmlUnescaped(const std::string& text) {
    static const struct {
        const char* name;
        char c;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only an '&' followed somewhere later by ';' can start a reference; a lone '&' is copied
        // as it is.
        const size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
        if (end == std::string::npos) {
            out += text[i];
            continue;
        }
        // The name is the text between '&' and ';', for example "amp" for "&amp;" or "#x41" for
        // "&#x41;".
        const std::string name = text.substr(i + 1, end - i - 1);
        bool decoded = false;
        for (const auto& n : kNamed) {
            if (name == n.name) {
                out += n.c;
                decoded = true;
            }
        }
        // Numeric references "&#65;" and "&#x41;" both yield 65, appended as UTF-8 "A". Allowing
        // at most six digits keeps the accumulation within uint32_t. A bad digit adds 0 but clears
        // ok, so the whole reference is then copied literally.
        if (!decoded && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            uint32_t value = 0;
            bool ok = !digits.empty() && digits.size() <= 6;
            for (const char d : digits) {
                const int v = d >= '0' && d <= '9'                  ? d - '0'
                              : hex && d >= 'a' && d <= 'f'         ? d - 'a' + 10
                              : hex && d >= 'A' && d <= 'F'         ? d - 'A' + 10
                                                                    : -1;
                if (v < 0) ok = false;
                value = value * (hex ? 16 : 10) + static_cast<uint32_t>(v < 0 ? 0 : v);
            }
            // Zero and values past U+10FFFF are rejected, which leaves the '&' as written.
            if (ok && value > 0 && value <= 0x10FFFF) {
                AppendUtf8(out, value);
                decoded = true;
            }
        }
        // On an unknown reference only the '&' is emitted here; the name and the ';' then follow
        // as ordinary characters on later passes.
        if (!decoded) {
            out += text[i];
            continue;
        }
        // Jumps to the ';', and the loop's ++i moves past it.
        i = end;
    }
    return out;
}

// The text of the first element `name` in `xml` ("" when there is none, or it is empty).
std::string ElementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name;
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t after = at + open.size();
        if (after >= xml.size()) return std::string();
        const char next = xml[after];
        // The character after the name must end the name, so a search for "Command" skips a tag
        // such as "<CommandLine>" and resumes one byte further on.
        if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\r' && next != '\n') continue;
        const size_t tagEnd = xml.find('>', after);
        // A self-closing "<name/>" has no content and gives "".
        if (tagEnd == std::string::npos || xml[tagEnd - 1] == '/') return std::string();
        const size_t close = xml.find("</" + name, tagEnd);
        if (close == std::string::npos) return std::string();
        return XmlUnescaped(xml.substr(tagEnd + 1, close - tagEnd - 1));
    }
    return std::string();
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows' names (paths, accounts, switches) compare without regard to letter case.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Trailing separators are dropped, but never below three characters: "C:\" keeps its backslash,
// while "C:\Work\\" becomes "C:\Work".
std::string WithoutBackslash(std::string path) {
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

// Adds one backslash unless the path already ends in either separator; an empty directory gives
// "\".
std::string WithBackslash(const std::string& directory) {
    if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) return directory;
    return directory + "\\";
}

// The value after `option` among `arguments`, "" when it is not there.
std::string OptionValue(const std::vector<std::string>& arguments, const std::string& option) {
    // The option needs an element after it, so an option given last yields "".
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == option) return arguments[i + 1];
    return std::string();
}

// Service accounts become their SIDs, so "LOCAL SERVICE" and "S-1-5-19" compare equal; any other
// account is kept as given.
std::string Account(const std::string& account) {
    const std::string sid = ServiceAccountSid(account);
    return sid.empty() ? account : sid;
}

}  // namespace

std::string NightlyTaskName(const std::string& table) { return NightlyTaskFolder() + "\\" + table; }

std::string NightlyTaskFolder() { return "\\Tarvik"; }

std::string QuotedWindowsArgument(const std::string& argument) {
    // A non-empty argument without a blank, tab or quote is returned bare, since its backslashes
    // are never followed by a quote.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped; elsewhere they stand.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes come right before the closing quote, so they are doubled: a path `C:\My
    // Dir\` becomes `"C:\My Dir\\"`.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::vector<std::string> SplitWindowsArguments(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::string current;
    bool started = false, quoted = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (c == '\\') {
            size_t backslashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            started = true;
            // For example, three backslashes and a quote give one backslash and a literal quote,
            // while four give two backslashes and the quote toggles quoting.
            if (i < commandLine.size() && commandLine[i] == '"') {
                // 2n backslashes and a quote: n backslashes, and the quote opens or closes;
                // 2n+1: n backslashes and the quote itself.
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                    continue;
                }
            } else {
                current.append(backslashes, '\\');
            }
            // Steps back so that the loop's ++i lands on the first character after the run, which
            // is then handled normally: the quote of an even run toggles quoting.
            --i;
            continue;
        }
        if (c == '"') {
            started = true;
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                current += '"';  // "" inside quotes: one quote, still quoted
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        // started records whether an argument has begun, so `""` yields an empty argument, while
        // runs of blanks yield none.
        if ((c == ' ' || c == '\t') && !quoted) {
            if (started) arguments.push_back(current);
            current.clear();
            started = false;
            continue;
        }
        current += c;
        started = true;
    }
    // The last argument has no blank after it, so it is pushed here.
    if (started) arguments.push_back(current);
    return arguments;
}

std::string NightlyRecordPath(const TNightlyTask& task) {
    return WithBackslash(task.workFolder) + "last-run-" + task.table + ".json";
}

std::string NightlyRunArguments(const TNightlyTask& task) {
    // The values are quoted so that paths with blanks come back whole from SplitWindowsArguments.
    // IsSameNightlyTask compares these words one by one, so any change to this text makes tasks
    // already registered count as different.
    return "run " + QuotedWindowsArgument(task.directory) + " --table " + QuotedWindowsArgument(task.table) +
           " --quiet --if-missing --wait-for-lock 900 --record " + QuotedWindowsArgument(NightlyRecordPath(task));
}

std::string ServiceAccountSid(const std::string& account) {
    static const struct {
        const char* sid;
        const char* names[3];
    } kServiceAccounts[] = {
        {"S-1-5-18", {"SYSTEM", "LocalSystem", "Local System"}},
        {"S-1-5-19", {"LOCAL SERVICE", "LocalService", nullptr}},
        {"S-1-5-20", {"NETWORK SERVICE", "NetworkService", nullptr}},
    };
    // A name qualified with a domain other than NT AUTHORITY is never a service account; "NT
    // AUTHORITY\LocalService" is reduced to "LocalService".
    std::string name = account;
    const size_t slash = name.find('\\');
    if (slash != std::string::npos) {
        if (!SameText(name.substr(0, slash), "NT AUTHORITY")) return std::string();
        name = name.substr(slash + 1);
    }
    for (const auto& a : kServiceAccounts) {
        // A SID is accepted only unqualified, so "NT AUTHORITY\S-1-5-19" yields "".
        if (slash == std::string::npos && SameText(name, a.sid)) return a.sid;
        for (const char* n : a.names)
            if (n && SameText(name, n)) return a.sid;
    }
    return std::string();
}

TTaskLogon TaskLogonFor(const std::string& account) {
    // Service accounts are checked before the '$' test, so a service name is never taken as a
    // managed account.
    if (!ServiceAccountSid(account).empty()) return TTaskLogon::kServiceAccount;
    if (!account.empty() && account.back() == '$') return TTaskLogon::kManagedAccount;
    return TTaskLogon::kUserAccount;
}

std::string NightlyTaskDefinition(const TNightlyTask& task) {
    // A service account goes by its SID, which reads the same in every language of Windows,
    // and needs no logon type: the registration names it as a service account.
    std::string principal = "<Principal id=\"Author\"><UserId>" + XmlEscaped(Account(task.account)) + "</UserId>";
    // For example, "NT AUTHORITY\LOCAL SERVICE" gives UserId S-1-5-19 and no LogonType,
    // "DOMAIN\svc$" keeps its name with Password, and any other account gets S4U.
    switch (TaskLogonFor(task.account)) {
        case TTaskLogon::kServiceAccount: break;
        case TTaskLogon::kManagedAccount: principal += "<LogonType>Password</LogonType>"; break;
        case TTaskLogon::kUserAccount: principal += "<LogonType>S4U</LogonType>"; break;
    }
    principal += "<RunLevel>LeastPrivilege</RunLevel></Principal>";
    // task.at goes into the start boundary unescaped as hours and minutes, so it must be HH:MM as
    // IsTimeOfDay checks; "02:30" becomes "T02:30:00".
    return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
           "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
           "<RegistrationInfo><Description>Tarvik: nightly fill of " + XmlEscaped(task.table) +
           "</Description></RegistrationInfo>"
           "<Principals>" + principal + "</Principals>"
           "<Settings><MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>"
           "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
           "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>"
           "<StartWhenAvailable>true</StartWhenAvailable>"
           "<ExecutionTimeLimit>PT6H</ExecutionTimeLimit></Settings>"
           "<Triggers><CalendarTrigger><StartBoundary>2000-01-01T" + task.at + ":00</StartBoundary>"
           "<RandomDelay>PT30M</RandomDelay><ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay>"
           "</CalendarTrigger></Triggers>"
           "<Actions Context=\"Author\"><Exec><Command>" + XmlEscaped(task.program) + "</Command>"
           "<Arguments>" + XmlEscaped(NightlyRunArguments(task)) + "</Arguments>"
           "<WorkingDirectory>" + XmlEscaped(task.workFolder) + "</WorkingDirectory></Exec></Actions>"
           "</Task>\n";
}

TRegisteredNightlyTask ReadNightlyTask(const std::string& xml) {
    TRegisteredNightlyTask task;
    // "2000-01-01T03:15:00", perhaps with a zone after it.
    const std::string start = ElementText(xml, "StartBoundary");
    // Takes the five characters after 'T', so "T03:15:00+02:00" gives "03:15"; anything that is
    // not HH:MM leaves at empty.
    const size_t t = start.find('T');
    if (t != std::string::npos && IsTimeOfDay(start.substr(t + 1, 5))) task.at = start.substr(t + 1, 5);
    task.account = ElementText(xml, "UserId");
    task.program = ElementText(xml, "Command");
    task.arguments = ElementText(xml, "Arguments");
    task.workingDirectory = ElementText(xml, "WorkingDirectory");
    // Table and record come only from the arguments, so they stay "" when the arguments lack those
    // options.
    const std::vector<std::string> arguments = SplitWindowsArguments(task.arguments);
    task.table = OptionValue(arguments, "--table");
    task.record = OptionValue(arguments, "--record");
    return task;
}

bool IsSameNightlyTask(const TRegisteredNightlyTask& registered, const TNightlyTask& wanted) {
    // The times are compared exactly as text, with no case folding.
    if (registered.at != wanted.at) return false;
    if (!SameText(Account(registered.account), Account(wanted.account))) return false;
    if (!SameText(registered.program, wanted.program)) return false;
    // Trailing separators are dropped on both sides, so "C:\Work\" matches "C:\Work".
    if (!SameText(WithoutBackslash(registered.workingDirectory), WithoutBackslash(wanted.workFolder))) return false;
    // Comparing split arguments means quoting or spacing alone makes no difference, but the count
    // and order of the arguments do.
    const std::vector<std::string> have = SplitWindowsArguments(registered.arguments),
                                   want = SplitWindowsArguments(NightlyRunArguments(wanted));
    if (have.size() != want.size()) return false;
    for (size_t i = 0; i < have.size(); ++i)
        if (!SameText(have[i], want[i])) return false;
    return true;
}

TScheduleListing ListingOf(const std::string& name, const TRegisteredNightlyTask& task) {
    std::string table = task.table;
    // Without --table in the arguments, the part after the last backslash is used: "\Tarvik\stock"
    // gives "stock". A name with no backslash is used whole, because npos + 1 is 0.
    if (table.empty()) table = name.substr(name.find_last_of('\\') + 1);
    return {name, table, task.at, task.account, task.record, task.workingDirectory};
}

TScheduleListing ListingOf(const TNightlyTask& task) {
    return {NightlyTaskName(task.table), task.table, task.at, task.account, NightlyRecordPath(task), task.workFolder};
}

nlohmann::json ScheduleDetails(const TScheduleOutcome& outcome) {
    // Names and paths come from the system (UTF-8, or whatever the Task Scheduler stored).
    const auto text = [](const std::string& value) {
        // An empty string becomes JSON null, marking a value the Task Scheduler did not give back;
        // other values go through TJsonText::FromMessage.
        return value.empty() ? nlohmann::json() : nlohmann::json(TJsonText::FromMessage(value));
    };
    nlohmann::json tasks = nlohmann::json::array();
    for (const TScheduleListing& t : outcome.tasks)
        tasks.push_back({{"name", text(t.name)},
                         {"table", text(t.table)},
                         {"at", text(t.at)},
                         {"account", text(t.account)},
                         {"record", text(t.record)},
                         {"working_directory", text(t.workingDirectory)}});
    return {{"action", outcome.action}, {"changed", outcome.changed}, {"tasks", tasks}};
}

bool IsTimeOfDay(const std::string& text) {
    // Checks for "HH:MM" with an hour below 24 and a first minute digit below 6, so "23:59" passes
    // while "24:00" and "12:60" fail.
    if (text.size() != 5 || text[2] != ':') return false;
    for (const size_t i : {0u, 1u, 3u, 4u})
        if (text[i] < '0' || text[i] > '9') return false;
    return (text[0] - '0') * 10 + (text[1] - '0') < 24 && text[3] < '6';
}

}  // namespace tarvik::admin
