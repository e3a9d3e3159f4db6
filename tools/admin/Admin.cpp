#include "tools/admin/Admin.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <ostream>

#include "platform/Errors.h"
#include "tools/admin/CheckCommand.h"
#include "tools/admin/Document.h"
#include "tools/admin/EncipherCommand.h"
#include "tools/admin/ExitStatus.h"
#include "tools/admin/FailureKind.h"
#include "tools/admin/InitCommand.h"
#include "tools/admin/Messages.h"
#include "tools/admin/RunCommand.h"
#include "tools/admin/ScheduleCommand.h"
#include "tools/admin/ShowCommand.h"
#include "tools/admin/Text.h"

namespace tarvik::admin {

std::string Version() { return TARVIK_VERSION; }

namespace {

// The exit statuses, as --help ends.
std::string ExitStatusFooter() {
    std::string text = std::string(admin_messages::kExitStatusesTitle) + "\n";
    for (const TExitStatusText& s : ExitStatuses()) {
        std::string status = std::to_string(s.status);
        text += "  " + status + std::string(5 - std::min<size_t>(status.size(), 4), ' ') + s.meaning + "\n";
    }
    return text;
}

// The subcommand a command line names, also one that could not be parsed: its first argument
// that is a subcommand's name.
std::string NamedCommand(const CLI::App& app, const std::vector<std::string>& arguments) {
    for (size_t i = 1; i < arguments.size(); ++i)
        for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
            if (command->get_name() == arguments[i]) return arguments[i];
    return std::string();
}

TDocumentError ErrorOfKind(const std::string& kind, const std::string& message) {
    TDocumentError error;
    error.kind = TJsonText::FromLink(kind);
    error.message = TJsonText::FromMessage(message);
    return error;
}

// Writes the usage fault's lines, one per fault, each saying whose it is.
void ShowFailure(const std::string& message, std::ostream& err) {
    size_t start = 0;
    while (start <= message.size()) {
        size_t end = message.find('\n', start);
        if (end == std::string::npos) end = message.size();
        err << Fill(admin_messages::kFailed, {Utf8FromSystemText(message.substr(start, end - start))});
        start = end + 1;
    }
}

}  // namespace

int RunAdmin(const std::vector<std::string>& arguments, TConsole& console) {
    TDocument document;
    CLI::App app(admin_messages::kProgram, "tarvik-admin");
    app.set_version_flag("--version", "tarvik-admin " + Version());
    app.require_subcommand(1);
    app.fallthrough(false);
    app.footer(ExitStatusFooter());

    TInitOptions init;
    const CLI::App* initCommand = AddInitOptions(app, init);
    TShowOptions show;
    const CLI::App* showCommand = AddShowOptions(app, show);
    TCheckOptions check;
    const CLI::App* checkCommand = AddCheckOptions(app, check);
    TRunOptions run;
    const CLI::App* runCommand = AddRunOptions(app, run);
    const CLI::App* encipherCommand = AddEncipherOptions(app);
#ifdef _WIN32
    // On Linux the package's systemd timer schedules the nightly run.
    TScheduleOptions schedule;
    const CLI::App* scheduleCommand = AddScheduleOptions(app, schedule);
#endif

    // Asked for anywhere on the line: a line that cannot be parsed still gets its document.
    const bool json = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
    document.command = NamedCommand(app, arguments);
    if (document.command == "encipher") document.command.clear();  // it has no document

    int status = kExitCannotCheck;
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, console.out, console.err);  // --help, --version
            return kExitDone;
        }
        app.exit(e, console.out, console.err);
        document.result = "usage";
        document.error = ErrorOfKind(failure_kinds::kUsage, e.what());
        if (json && !document.command.empty())
            console.out << JsonDocument(DocumentJson(document, kExitUsage), 2) << '\n';
        return kExitUsage;
    }

    try {
        if (*initCommand) status = InitSettingsFiles(init, console, document);
        else if (*showCommand) status = ShowSettingsFiles(show, console, document);
        else if (*checkCommand) status = CheckWorkstation(check, console, document);
        else if (*runCommand) status = RunGenerationHeadless(run, console, document);
        else if (*encipherCommand) return PrintEncipheredPassword(console);
#ifdef _WIN32
        else if (*scheduleCommand) status = ScheduleNightlyRun(schedule, console, document);
#endif
    } catch (const std::exception& e) {
        // Whatever goes wrong ends the command with its text and a status, never with an abort
        // that leaves a script nothing to read. A fault of ours may be several, one a line.
        const bool usage = dynamic_cast<const EUsage*>(&e) != nullptr;
        if (usage || dynamic_cast<const ECannotDo*>(&e)) ShowFailure(e.what(), console.err);
        else console.err << Fill(admin_messages::kFailed, {Utf8FromSystemText(e.what())});
        status = usage ? kExitUsage : kExitCannotCheck;
        document.result = usage ? "usage" : "failed";
        document.error = ErrorOfKind(FailureKind(e, false), e.what());
    } catch (...) {
        console.err << admin_messages::kUnknownFailure;
        status = kExitCannotCheck;
        document.result = "failed";
        document.error = ErrorOfKind(failure_kinds::kOther, admin_messages::kUnknownFailure);
    }
    if (json && !document.command.empty()) console.out << JsonDocument(DocumentJson(document, status), 2) << '\n';
    return status;
}

}  // namespace tarvik::admin
