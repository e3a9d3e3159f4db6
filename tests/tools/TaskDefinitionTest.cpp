// The nightly run as a Windows scheduled task: the command line it runs reads back as the run's
// arguments, the definition carries the account, its logon, the working folder and the record
// the Task Scheduler needs, escaped; a definition read back (as Windows or Wine gives it) tells
// whether the task registered is the one asked for, which is what keeps schedule from
// replacing a task that is already right.
#include "tools/admin/TaskDefinition.h"

#include <gtest/gtest.h>

#include "tools/admin/JsonText.h"

namespace tarvik::admin {
namespace {

using Arguments = std::vector<std::string>;

// Each case is checked both ways, quoting and then splitting back to the one argument, and then
// all quoted forms are joined with single blanks and split together. The joined check catches a
// quoted form that would run into its neighbour. For example, "C:\Tarvik Loja\" ends in a
// backslash, so it is written with that backslash doubled before the closing quote; 2 backslashes
// and a quote read back as 1 backslash, and the quote closes the argument.
TEST(TaskDefinitionTest, ArgumentsReadBackWholeByWindowsRules) {
    // Arguments with no blank, tab or quote stay bare, and so does a backslash not followed by a
    // quote. The empty argument becomes a pair of quotes so that it still counts as an argument.
    const struct {
        std::string argument, quoted;
    } cases[] = {
        {"estoque_minimo", "estoque_minimo"},
        {"C:\\Tarvik", "C:\\Tarvik"},
        {"C:\\Program Files\\Tarvik", "\"C:\\Program Files\\Tarvik\""},
        {"C:\\Tarvik Loja\\", "\"C:\\Tarvik Loja\\\\\""},  // a closing quote after a backslash
        {"a \"b\" c", "\"a \\\"b\\\" c\""},
        {"x\\\"y z", "\"x\\\\\\\"y z\""},
        {"tab\there", "\"tab\there\""},
        {"C:\\Tarvik \xc5\x81\xc3\xb3" "d\xc5\xba", "\"C:\\Tarvik \xc5\x81\xc3\xb3" "d\xc5\xba\""},
        {"", "\"\""},
    };
    // all keeps the arguments in case order, and line keeps their quoted forms joined the way a
    // command line joins them.
    Arguments all;
    std::string line;
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedWindowsArgument(c.argument), c.quoted) << c.argument;
        EXPECT_EQ(SplitWindowsArguments(c.quoted), Arguments{c.argument}) << c.quoted;
        all.push_back(c.argument);
        // The first quoted form gets no leading blank, so the line never starts with an empty
        // field.
        line += (line.empty() ? "" : " ") + c.quoted;
    }
    // The whole list must come back in order, with no argument merged into the next one and none
    // added.
    EXPECT_EQ(SplitWindowsArguments(line), all) << line;
}

// Blanks and tabs separate arguments outside quotes. Backslashes are literal unless a quote
// follows them. Quotes can open and close in the middle of an argument, a doubled quote inside
// quotes gives one quote, and an unclosed quote runs to the end of the line.
TEST(TaskDefinitionTest, CommandLinesAsWindowsProgramsReadThem) {
    const struct {
        std::string line;
        Arguments arguments;
    } cases[] = {
        {"", {}},
        {"   a \t  b  ", {"a", "b"}},
        {"a\\\\b c\\", {"a\\\\b", "c\\"}},             // backslashes before no quote stand
        {"\"a\\\\\" b", {"a\\", "b"}},                  // 2n backslashes and a quote: n, and the quote closes
        {"\"a\\\\\\\"b\"", {"a\\\"b"}},                 // 2n+1: n and a quote
        {"a\"b c\"d e", {"ab cd", "e"}},                // quotes open and close inside an argument
        {"\"a\"\"b\" c", {"a\"b", "c"}},                // "" inside quotes: one quote
        {"\"\" x \"\"", {"", "x", ""}},
        {"\"unclosed arg", {"unclosed arg"}},
    };
    // The results are compared as whole vectors, so an extra or missing empty argument fails the
    // case.
    for (const auto& c : cases) EXPECT_EQ(SplitWindowsArguments(c.line), c.arguments) << c.line;
}

// The settings directory holds both a blank and "&", so one task exercises both Windows quoting
// and XML escaping. The work folder sets where the record file goes, and the tests below change
// one field of this task at a time.
TNightlyTask SampleTask() {
    TNightlyTask task;
    task.program = "C:\\Program Files\\Tarvik\\tarvik-admin.exe";
    task.directory = "C:\\Tarvik & Filhos";
    task.table = "estoque_minimo";
    task.at = "03:15";
    task.workFolder = "C:\\ProgramData\\Tarvik";
    return task;
}

// Each expected element is searched for as a substring of the XML. In the Arguments element, the
// quotes added around the directory appear as &quot; and its "&" as &amp;, while the StartBoundary
// carries a fixed date with the task's time.
TEST(TaskDefinitionTest, TheDefinitionRunsTheNightlyRunWhereItMayWrite) {
    const TNightlyTask task = SampleTask();
    const std::string xml = NightlyTaskDefinition(task);
    for (const std::string& part :
         {std::string("<Command>C:\\Program Files\\Tarvik\\tarvik-admin.exe</Command>"),
          std::string("<Arguments>run &quot;C:\\Tarvik &amp; Filhos&quot; --table estoque_minimo --quiet --if-missing "
                      "--wait-for-lock 900 --record C:\\ProgramData\\Tarvik\\last-run-estoque_minimo.json"
                      "</Arguments>"),
          std::string("<WorkingDirectory>C:\\ProgramData\\Tarvik</WorkingDirectory>"),
          std::string("<StartBoundary>2000-01-01T03:15:00</StartBoundary>"),
          std::string("<StartWhenAvailable>true</StartWhenAvailable>"),
          std::string("<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>")})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    // The record path is the work folder, then last-run-, the table name and .json.
    EXPECT_EQ(NightlyRecordPath(task), "C:\\ProgramData\\Tarvik\\last-run-estoque_minimo.json");
    TNightlyTask slash = task;
    slash.workFolder += "\\";
    // A trailing backslash on the work folder does not double the separator in the record path.
    EXPECT_EQ(NightlyRecordPath(slash), NightlyRecordPath(task));
    EXPECT_EQ(NightlyTaskName("estoque_minimo2"), "\\Tarvik\\estoque_minimo2");
}

// NT AUTHORITY's service accounts, given by name in any case, by a bare or spaced name, or by SID,
// are written as their SID with no LogonType. A name ending in "$" gets a Password logon, and any
// other account gets S4U. Every principal runs at LeastPrivilege, and the account text is
// XML-escaped, as "R&D" shows.
TEST(TaskDefinitionTest, TheTaskRunsAsItsAccountWithTheLeastPrivilege) {
    const struct {
        std::string account, principal;
        TTaskLogon logon;
    } cases[] = {
        {kDefaultTaskAccount, "<UserId>S-1-5-19</UserId><RunLevel>", TTaskLogon::kServiceAccount},
        {"NT AUTHORITY\\LocalService", "<UserId>S-1-5-19</UserId><RunLevel>", TTaskLogon::kServiceAccount},
        {"LOCAL SERVICE", "<UserId>S-1-5-19</UserId><RunLevel>", TTaskLogon::kServiceAccount},
        {"nt authority\\network service", "<UserId>S-1-5-20</UserId><RunLevel>", TTaskLogon::kServiceAccount},
        {"S-1-5-18", "<UserId>S-1-5-18</UserId><RunLevel>", TTaskLogon::kServiceAccount},
        {"LOJA\\tarvik-run$", "<UserId>LOJA\\tarvik-run$</UserId><LogonType>Password</LogonType><RunLevel>",
         TTaskLogon::kManagedAccount},
        {"LOJA\\maria", "<UserId>LOJA\\maria</UserId><LogonType>S4U</LogonType><RunLevel>", TTaskLogon::kUserAccount},
        // Only NT AUTHORITY's service accounts are service accounts.
        {"LOJA\\LOCAL SERVICE", "<UserId>LOJA\\LOCAL SERVICE</UserId><LogonType>S4U</LogonType><RunLevel>",
         TTaskLogon::kUserAccount},
        {"R&D\\ana", "<UserId>R&amp;D\\ana</UserId><LogonType>S4U</LogonType><RunLevel>", TTaskLogon::kUserAccount},
    };
    for (const auto& c : cases) {
        TNightlyTask task = SampleTask();
        task.account = c.account;
        const std::string xml = NightlyTaskDefinition(task);
        // The principal is matched as one contiguous string, which also checks the element order
        // and that no LogonType is written for service accounts.
        EXPECT_NE(xml.find("<Principal id=\"Author\">" + c.principal + "LeastPrivilege</RunLevel></Principal>"),
                  std::string::npos)
            << c.account << "\n" << xml;
        // TaskLogonFor must pick the same logon kind that the definition wrote for this account.
        EXPECT_EQ(TaskLogonFor(c.account), c.logon) << c.account;
    }
}

// What Windows gives back for a task registered from NightlyTaskDefinition: its own layout,
// the account as it stores it, its references.
const char* const kAsWindowsGivesItBack = R"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo>
    <Description>Tarvik: nightly fill of estoque_minimo</Description>
    <URI>\Tarvik\estoque_minimo</URI>
  </RegistrationInfo>
  <Principals>
    <Principal id="Author">
      <UserId>S-1-5-19</UserId>
      <RunLevel>LeastPrivilege</RunLevel>
    </Principal>
  </Principals>
  <Triggers>
    <CalendarTrigger>
      <StartBoundary>2000-01-01T03:15:00</StartBoundary>
      <RandomDelay>PT30M</RandomDelay>
      <ScheduleByDay>
        <DaysInterval>1</DaysInterval>
      </ScheduleByDay>
    </CalendarTrigger>
  </Triggers>
  <Actions Context="Author">
    <Exec>
      <Command>C:\Program Files\Tarvik\tarvik-admin.exe</Command>
      <Arguments>run "C:\Tarvik &amp; Filhos" --table estoque_minimo --quiet --if-missing --wait-for-lock 900 --record C:\ProgramData\Tarvik\last-run-estoque_minimo.json</Arguments>
      <WorkingDirectory>C:\ProgramData\Tarvik</WorkingDirectory>
    </Exec>
  </Actions>
</Task>
)";

// What Wine 8 keeps of the same task: no trigger, no principal, no action.
const char* const kAsWineKeepsIt = R"(<!-- Task definition created by Wine -->
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo>
    <Description>Tarvik: nightly fill of estoque_minimo</Description>
  </RegistrationInfo>
  <Triggers/>
  <Principals>
    <Principal>
    </Principal>
  </Principals>
  <Actions>
    <Exec/>
  </Actions>
</Task>
)";

// Windows's reformatted export and our own definition must read back to the same fields. The
// account reads as the SID that was stored, at is the HH:MM of StartBoundary, and the table and
// record are taken from the arguments.
TEST(TaskDefinitionTest, ADefinitionReadBack) {
    const TRegisteredNightlyTask fromWindows = ReadNightlyTask(kAsWindowsGivesItBack);
    const TRegisteredNightlyTask ours = ReadNightlyTask(NightlyTaskDefinition(SampleTask()));
    for (const TRegisteredNightlyTask& read : {fromWindows, ours}) {
        EXPECT_EQ(read.at, "03:15");
        EXPECT_EQ(read.account, "S-1-5-19");
        EXPECT_EQ(read.program, "C:\\Program Files\\Tarvik\\tarvik-admin.exe");
        EXPECT_EQ(read.workingDirectory, "C:\\ProgramData\\Tarvik");
        EXPECT_EQ(read.table, "estoque_minimo");
        EXPECT_EQ(read.record, "C:\\ProgramData\\Tarvik\\last-run-estoque_minimo.json");
        EXPECT_EQ(SplitWindowsArguments(read.arguments),
                  (Arguments{"run", "C:\\Tarvik & Filhos", "--table", "estoque_minimo", "--quiet", "--if-missing",
                             "--wait-for-lock", "900", "--record",
                             "C:\\ProgramData\\Tarvik\\last-run-estoque_minimo.json"}));
    }
    // Wine's export, which lacks these elements, reads as empty fields rather than failing.
    const TRegisteredNightlyTask fromWine = ReadNightlyTask(kAsWineKeepsIt);
    for (const std::string* kept : {&fromWine.at, &fromWine.account, &fromWine.program, &fromWine.arguments,
                                    &fromWine.workingDirectory, &fromWine.table, &fromWine.record})
        EXPECT_EQ(*kept, "");
    // When the arguments are missing, the table is taken from the last part of the task's name.
    const TScheduleListing listed = ListingOf("\\Tarvik\\estoque_minimo2", fromWine);
    EXPECT_EQ(listed.table, "estoque_minimo2") << "the table from the task's name when its arguments are not kept";

    // References of every kind, an element that only looks like the one asked for, a zone.
    const TRegisteredNightlyTask other = ReadNightlyTask(
        "<Task><Triggers><CalendarTrigger><StartBoundaryX>x</StartBoundaryX>"
        "<StartBoundary>2026-12-13T23:59:00-03:00</StartBoundary></CalendarTrigger></Triggers>"
        "<Principals><Principal id=\"Author\"><UserId>LOJA\\jo&#xE3;o &#65;&lt;&gt;&apos;&quot;&bogus;</UserId>"
        "</Principal></Principals><Actions><Exec><Command>x.exe</Command><WorkingDirectory/></Exec></Actions></Task>");
    // Only the element with exactly this name counts, so StartBoundaryX is skipped. The time is
    // taken from the boundary, and its -03:00 zone is dropped.
    EXPECT_EQ(other.at, "23:59");
    // Numeric references decode to UTF-8, so &#xE3; becomes the two bytes C3 A3 and &#65; becomes
    // A. Named references decode, while an unknown one such as &bogus; stays as written.
    EXPECT_EQ(other.account, "LOJA\\jo\xc3\xa3o A<>'\"&bogus;");
    EXPECT_EQ(other.program, "x.exe");
    // An empty element reads as an empty string.
    EXPECT_EQ(other.workingDirectory, "");
    EXPECT_EQ(other.arguments, "");
}

// The comparison forgives spelling only: the account is compared by its SID, the program path
// without regard to letter case, and the working folder without a trailing backslash. Any real
// difference gives false, which makes schedule register the task again.
TEST(TaskDefinitionTest, OnlyTheTaskAskedForIsLeftAsItIs) {
    const TRegisteredNightlyTask registered = ReadNightlyTask(kAsWindowsGivesItBack);
    EXPECT_TRUE(IsSameNightlyTask(registered, SampleTask()));
    const struct {
        const char* what;
        void (*change)(TNightlyTask&);
        bool same;
    } cases[] = {
        {"the account by its name", [](TNightlyTask& t) { t.account = "NT AUTHORITY\\LOCAL SERVICE"; }, true},
        {"the account spelled otherwise", [](TNightlyTask& t) { t.account = "localservice"; }, true},
        {"the program's path in other letters", [](TNightlyTask& t) { t.program = "c:\\PROGRAM FILES\\tarvik\\TARVIK-ADMIN.EXE"; }, true},
        {"the working folder with a backslash", [](TNightlyTask& t) { t.workFolder += "\\"; }, true},
        {"another time", [](TNightlyTask& t) { t.at = "03:16"; }, false},
        {"another account", [](TNightlyTask& t) { t.account = "NT AUTHORITY\\NETWORK SERVICE"; }, false},
        {"a managed account", [](TNightlyTask& t) { t.account = "LOJA\\tarvik$"; }, false},
        {"another program", [](TNightlyTask& t) { t.program = "D:\\Tarvik\\tarvik-admin.exe"; }, false},
        {"another settings folder", [](TNightlyTask& t) { t.directory = "C:\\Tarvik"; }, false},
        {"another table", [](TNightlyTask& t) { t.table = "estoque_minimo2"; }, false},
        {"another working folder", [](TNightlyTask& t) { t.workFolder = "C:\\Program Files\\Tarvik"; }, false},
    };
    for (const auto& c : cases) {
        TNightlyTask wanted = SampleTask();
        c.change(wanted);
        EXPECT_EQ(IsSameNightlyTask(registered, wanted), c.same) << c.what;
    }
    // Wine keeps no action: each schedule there registers the task again.
    EXPECT_FALSE(IsSameNightlyTask(ReadNightlyTask(kAsWineKeepsIt), SampleTask()));
    // A task whose command line was edited by hand (another option) is replaced.
    TRegisteredNightlyTask edited = registered;
    // The arguments are compared as a whole, so a single extra option is enough to make the task
    // differ.
    edited.arguments += " --one-at-a-time";
    EXPECT_FALSE(IsSameNightlyTask(edited, SampleTask()));
}

// The SID comes back in upper case. An empty result means the account is not a service account: a
// domain other than NT AUTHORITY, a SID under a domain, a near-miss name, an ordinary user or
// empty text.
TEST(TaskDefinitionTest, ServiceAccountsByNameOrSid) {
    const struct {
        const char* account;
        const char* sid;
    } cases[] = {
        {"NT AUTHORITY\\LOCAL SERVICE", "S-1-5-19"}, {"LocalService", "S-1-5-19"},  {"s-1-5-19", "S-1-5-19"},
        {"NT AUTHORITY\\SYSTEM", "S-1-5-18"},        {"LocalSystem", "S-1-5-18"},   {"NetworkService", "S-1-5-20"},
        {"NT AUTHORITY\\S-1-5-19", ""},             {"LOJA\\LocalService", ""},    {"LOCAL SERVICES", ""},
        {"maria", ""},                               {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ServiceAccountSid(c.account), c.sid) << c.account;
}

TEST(TaskDefinitionTest, TheDetailsDocument) {
    TScheduleOutcome outcome;
    outcome.action = "register";
    outcome.changed = true;
    TNightlyTask task = SampleTask();
    task.account = "LOJA\\jo\xc3\xa3o";
    outcome.tasks.push_back(ListingOf(task));
    outcome.tasks.push_back(ListingOf("\\Tarvik\\estoque_minimo2", ReadNightlyTask(kAsWineKeepsIt)));
    EXPECT_EQ(JsonDocument(ScheduleDetails(outcome)),
              "{\"action\":\"register\",\"changed\":true,\"tasks\":["
              "{\"account\":\"LOJA\\\\jo\\u00e3o\",\"at\":\"03:15\",\"name\":\"\\\\Tarvik\\\\estoque_minimo\","
              "\"record\":\"C:\\\\ProgramData\\\\Tarvik\\\\last-run-estoque_minimo.json\",\"table\":\"estoque_minimo\","
              "\"working_directory\":\"C:\\\\ProgramData\\\\Tarvik\"},"
              "{\"account\":null,\"at\":null,\"name\":\"\\\\Tarvik\\\\estoque_minimo2\",\"record\":null,"
              "\"table\":\"estoque_minimo2\",\"working_directory\":null}]}");
    // An outcome with no tasks still writes an empty tasks array.
    EXPECT_EQ(JsonDocument(ScheduleDetails({"list", false, {}})), "{\"action\":\"list\",\"changed\":false,\"tasks\":[]}");
}

// A valid time is exactly two digits for the hour (00 to 23), a colon, and two digits for the
// minutes (00 to 59). Seconds, a single-digit hour, another separator and letters are all refused.
TEST(TaskDefinitionTest, TimesOfDay) {
    for (const char* good : {"00:00", "02:30", "23:59"}) EXPECT_TRUE(IsTimeOfDay(good)) << good;
    for (const char* bad : {"24:00", "2:30", "02:60", "02.30", "", "02:30:00", "ab:cd"})
        EXPECT_FALSE(IsTimeOfDay(bad)) << bad;
}

}  // namespace
}  // namespace tarvik::admin
