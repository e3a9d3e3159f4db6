/*
 * Runs the generation without the window. RunGenerationHeadless checks the table, opens the
 * settings directory, applies the settings to the window's run components, and runs them one
 * statement at a time or in flights. Meanwhile TConsoleRunView turns their gauge calls into a
 * progress line on standard error. Every failure is caught and mapped to a result word, an exit
 * status and a line about the rows that stay. Then the metrics and the JSON record are written to
 * files when asked for, and a summary goes to the system log; AddRunOptions declares the options
 * that fill TRunOptions.
 */
#include "tools/admin/RunCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <sstream>

#include "platform/Errors.h"
#include "platform/SystemLog.h"
#include "run/RunComponents.h"
#include "run/RunLock.h"
#include "tools/admin/CheckCommand.h"
#include "tools/admin/ExitStatus.h"
#include "tools/admin/FailureKind.h"
#include "tools/admin/Files.h"
#include "tools/admin/Messages.h"
#include "tools/admin/RunReport.h"
#include "tools/admin/Text.h"

namespace tarvik::admin {

// Both timestamps come from the given clock, so the rate and the redraw interval are measured on
// whatever clock the caller passes.
TConsoleRunView::TConsoleRunView(const std::string& table, std::ostream& out, std::ostream& err, bool terminal,
                                 bool quiet, TClock clock)
    : table_(table), out_(out), err_(err), terminal_(terminal), quiet_(quiet),
      clock_(std::move(clock)) {
    start_ = lastShown_ = clock_();
}

// A negative maximum counts as 0. Restarting start_ measures the rate from when the total became
// known, and the forced Show draws the new total at once.
void TConsoleRunView::SetGaugeMaximum(int32_t maximum) {
    // As the window's gauge: a lower maximum pulls the progress down with it.
    maximum_ = maximum < 0 ? 0 : maximum;
    if (progress_ > maximum_) progress_ = maximum_;
    start_ = clock_();
    Show(true);
}

// done_ counts calls, not the value passed, and done_ is what Show draws; the redraw is forced on
// the call that makes done_ equal maximum_, so the last state shows even inside the redraw
// interval.
void TConsoleRunView::SetGaugeProgress(int32_t progress) {
    progress_ = progress > maximum_ ? maximum_ : progress;
    ++done_;
    Show(done_ == maximum_);
}

// Finish first ends any open progress line on standard error, so the message does not land after a
// half-drawn bar; under --quiet nothing is printed.
void TConsoleRunView::Inform(const std::string& text) {
    Finish();
    if (!quiet_) out_ << Utf8FromWindows1252(text) << '\n';
}

// lineOpen_ is set only by terminal redraws, which leave the cursor at the line's end; the newline
// moves past it, and a second call does nothing.
void TConsoleRunView::Finish() {
    if (lineOpen_) err_ << '\n' << std::flush;
    lineOpen_ = false;
}

// Example: 50 of 200 done after 10 s gives 25 percent, a rate of 5/s and (200 - 50) / 5 = 30 s
// left, shown as 0:30. A total of 0 gives 0 percent; with no time or nothing done, rate and time
// left are left out, so the rate is never 0 when divided by.
std::string TConsoleRunView::ProgressText(int64_t done, int64_t total, double seconds) {
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
    std::string text =
        Fill(admin_messages::kProgress, {std::to_string(done), std::to_string(total), std::to_string(percent)});
    if (seconds > 0 && done > 0) {
        const double rate = done / seconds;
        text += Fill(admin_messages::kRate, {std::to_string(static_cast<long long>(std::llround(rate)))});
        if (done < total) {
            const long long left = std::llround((total - done) / rate);
            char buffer[32];
            // Minutes and zero-padded seconds: 125 s becomes 2:05.
            std::snprintf(buffer, sizeof buffer, "%lld:%02lld", left / 60, left % 60);
            text += Fill(admin_messages::kTimeLeft, {buffer});
        }
    }
    return text;
}

// Redraws at most once per interval unless forced: on a terminal one bar redrawn in place every
// kRedrawInterval, elsewhere a new line every kLineInterval.
void TConsoleRunView::Show(bool force) {
    if (quiet_) return;
    const auto now = clock_();
    const auto interval = terminal_ ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(kRedrawInterval)
                                    : std::chrono::duration_cast<std::chrono::steady_clock::duration>(kLineInterval);
    if (!force && now - lastShown_ < interval) return;
    lastShown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const std::string text = table_ + ": " + ProgressText(done_, maximum_, seconds);
    if (terminal_) {
        constexpr int kWidth = 24;
        // With 6 of 24 done the bar has 6 '#' and 18 '.'; a maximum of 0 draws it empty.
        const int filled = maximum_ > 0 ? static_cast<int>(done_ * kWidth / maximum_) : 0;
        std::string bar = "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
        // Back to the start of the line, then clear it: the line only ever gets redrawn.
        err_ << "\r\x1b[K" << bar << text << std::flush;
        lineOpen_ = true;
    } else {
        err_ << text << '\n' << std::flush;
    }
}

// The table's value is checked in RunGenerationHeadless, not here, so an unknown table fails there
// as EUsage.
CLI::App* AddRunOptions(CLI::App& app, TRunOptions& options) {
    CLI::App* command = app.add_subcommand("run", admin_messages::kRunHelp);
    command->add_option("DIR", options.directory, admin_messages::kDirectoryHelp)->required();
    command->add_option("--table", options.table,
                        Fill(admin_messages::kRunTableHelp, {TargetTableFor(0), TargetTableFor(1)}))
        ->required();
    command->add_flag("--quiet", options.quiet, admin_messages::kQuietHelp);
    command->add_flag("--one-at-a-time", options.oneAtATime, admin_messages::kOneAtATimeHelp);
    command->add_option("--flight-size", options.flightSize, admin_messages::kFlightSizeHelp)
        ->capture_default_str()
        ->check(CLI::Range(1, 10000));
    command->add_flag("--json", options.json, admin_messages::kRunJsonHelp);
    command->add_option("--record", options.record, admin_messages::kRecordHelp)->type_name("FILE");
    command->add_option("--metrics", options.metrics, admin_messages::kMetricsHelp)->type_name("FILE");
    command->add_option("--wait-for-lock", options.waitForLock, admin_messages::kWaitForLockHelp)
        ->type_name("SECONDS")
        ->check(CLI::Range(0, 86400));
    command->add_flag("--if-missing", options.ifMissing, admin_messages::kIfMissingHelp);
    return command;
}

namespace {

// The products and the rows a run would insert (`table`, branch `branch`), counted by the server
// in one statement on the run's own link.
struct TMissing {
    long long missing = 0;
    long long products = 0;
};
// CONCAT_WS joins the two counts into one text: "12 340" reads as 12 missing of 340 products.
// Anything that does not parse as two integers throws, with the text quoted.
TMissing CountMissing(TDbTransaction& link, const std::string& table, int32_t branch) {
    const std::string counted =
        link.EvaluateExpression("CONCAT_WS(' ', faltantes, produtos) FROM (" + CountStatement(table, branch) + ") c");
    TMissing m;
    if (std::sscanf(counted.c_str(), "%lld %lld", &m.missing, &m.products) != 2)
        throw EDatabaseError(Fill(admin_messages::kBadCount, {Quoted(counted)}));
    return m;
}

// Writes `contents` to `file` whole or not at all, beside the file's own name.
void WriteWholeFile(const std::string& file, const std::string& contents, bool readableByAll) {
#ifdef _WIN32
    // Example: "out/run.json" writes run.json into "out/", and a bare "run.json" into "."; on
    // Windows either slash separates.
    const size_t slash = file.find_last_of("\\/");
#else
    const size_t slash = file.find_last_of('/');
#endif
    const std::string directory = slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    WriteFilesInPlace(directory, {{name, contents, readableByAll}});
}

// Seconds since the wall clock's epoch, fractions kept, the form the metrics take.
double UnixTime(TWallClock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace

// Returns the exit status. Failures of the run itself are caught and turned into a status, but a
// bad --table throws EUsage before anything is opened or recorded.
int RunGenerationHeadless(const TRunOptions& options, TConsole& console, TDocument& document) {
    if (options.table != TargetTableFor(0) && options.table != TargetTableFor(1))
        throw EUsage(Fill(admin_messages::kBadTable, {Quoted(options.table), TargetTableFor(0), TargetTableFor(1)}));
    document.table = options.table;

    // With --json, standard output carries the document alone.
    std::ostringstream notShown;
    // Progress still goes to standard error; only the output texts are kept off standard output.
    std::ostream& out = options.json ? notShown : console.out;
    TConsoleRunView view(options.table, out, console.err, console.errIsTerminal, options.quiet);

    TRunReport report;
    std::optional<TDocumentError> error;
    const auto started = std::chrono::steady_clock::now();
    int status = kExitDone;
    std::string rowsLine;  // what is left in the table, for people
    {
        // Opened inside the run's own failures below: a folder that is gone still gets its
        // record. It outlives the components, which read the settings it points to.
        std::optional<TSettingsDirectory> directory;
        // The window's components, in the window's order and with its names.
        TRunComponents components;
        // The lock wait and the stop requests are handed to the components before anything is
        // applied or connected.
        components.SetLockWait(options.waitForLock);
        TStopRequests stops;
        view.StopOn(&stops);
        components.SetStopRequests(&stops);
        bool timedOut = false;
        try {
            directory.emplace(options.directory);
            RequireReadableSettings(*directory);
            // The settings are applied first: the branch identity and the lock name both read
            // them.
            components.ApplySettings();
            const TBranchIdentity branch = TBranchIdentity::FromSettings();
            const int32_t branchNumber = branch.codLogica();
            document.branch = branchNumber;
            report.lockName =
                TJsonText::FromLink(RunLockName(components.Conexao().Database(), options.table, branchNumber));
            // Asked for on the run's link before it opens (the count opens it).
            if (!options.oneAtATime) components.Conexao().SetMultiStatements(true);
            std::optional<TMissing> counted;
            if (options.ifMissing) {
                components.Transacao().Connect();
                counted = CountMissing(components.Transacao(), options.table, branchNumber);
            }
            // Zero missing skips the run and marks the report as counted only, which later keeps
            // the view's counts from overwriting the counted products and suppresses the rows
            // line.
            if (counted && counted->missing == 0) {
                report.countedOnly = true;
                report.products = counted->products;
                if (!options.quiet) out << Fill(admin_messages::kNothingMissing, {options.table, std::to_string(counted->products)});
            } else if (options.oneAtATime) {
                components.Run(view, options.table, branch);
            } else {
                components.RunInFlights(view, options.table, TFlightLimits{options.flightSize, 0}, branch);
            }
            rowsLine = Fill(admin_messages::kRowsInserted, {std::to_string(view.RowsPosted()), options.table});
        } catch (const std::exception& e) {
            view.Finish();
            timedOut = components.Transacao().TimedOut();
            error = ReportedError(e, timedOut);
            const std::string rows = std::to_string(view.RowsPosted());
            if (const auto* busy = dynamic_cast<const ERunInProgress*>(&e)) {
                report.result = run_results::kBusy;
                if (!busy->Holder().empty()) report.lockHolder = TJsonText::FromLink(busy->Holder());
                status = kExitRunInProgress;
            } else if (dynamic_cast<const ERunStopped*>(&e)) {
                report.result = run_results::kInterrupted;
                error.reset();
                // An interruption is no error: the document carries none, and the stop requests
                // give the status for Ctrl-C or SIGTERM.
                status = stops.ExitStatus();
                rowsLine = Fill(admin_messages::kRowsStayInterrupted, {rows, options.table});
            } else if (dynamic_cast<const ECannotDo*>(&e)) {
                report.result = run_results::kFailed;
                // ECannotDo ends as kExitCannotCheck, the same status a failed file write below
                // gives.
                status = kExitCannotCheck;
            } else {
                report.result = run_results::kFailed;
                status = kExitWrong;
                if (const auto* flight = dynamic_cast<const EFlightOutcomeUnknown*>(&e)) {
                    // The flight's unanswered inserts become unknown rows, which alreadyPresent
                    // below subtracts.
                    report.unknown = static_cast<int64_t>(flight->Unanswered());
                    rowsLine = Fill(admin_messages::kRowsStayFlightUnknown,
                                    {rows, options.table, Utf8FromSystemText(flight->Product()),
                                     std::to_string(flight->Unanswered())});
                } else if (const auto* insert = dynamic_cast<const EInsertOutcomeUnknown*>(&e)) {
                    report.unknown = 1;
                    rowsLine = Fill(admin_messages::kRowsStayInsertUnknown,
                                    {rows, options.table, Utf8FromSystemText(insert->Product())});
                } else if (dynamic_cast<const EStatementOutcomeUnknown*>(&e)) {
                    // Only the insert changes data, and its answer is what was lost: the server
                    // may hold one row more than the ones it confirmed.
                    report.unknown = 1;
                    rowsLine = Fill(admin_messages::kRowsStayLastUnknown, {rows, options.table});
                } else {
                    rowsLine = Fill(admin_messages::kRowsStay, {rows, options.table});
                }
            }
            // The exception's own message goes to standard error on every path, also under --json.
            console.err << Utf8FromSystemText(e.what()) << '\n';
        }
        stops.Stopped();
    }
    view.Finish();

    // A counted-only run keeps the products from the count, and probed stays at its default.
    if (!report.countedOnly) {
        report.products = view.Products();
        report.probed = view.ProductsDone();
    }
    report.inserted = view.RowsPosted();
    report.flights = view.Flights();
    // Example: 100 probed, 30 inserted and 1 unknown gives 69 already present; the clamp keeps the
    // figure from going below 0.
    report.alreadyPresent = std::max<int64_t>(0, report.probed - report.inserted - report.unknown);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // No rows line for a busy lock, where nothing was done, or for a counted-only run, which
    // printed kNothingMissing already. A done run's line goes to out, which is discarded under
    // --json; any other goes to standard error.
    if (report.result != run_results::kBusy && !report.countedOnly) {
        if (status == kExitDone) out << rowsLine;
        else console.err << rowsLine;
    }
    document.result = report.result;
    document.error = error;
    document.details = ToJson(report);
    // The record, the figures and the document printed say the same end.
    document.endedAt = TWallClock::now();
    // The files a program collects after an unattended run: the document and the figures.
    const auto keep = [&](const std::optional<std::string>& file, bool readableByAll, const auto& contents) {
        // An absent option writes nothing. A write failure is reported, and it turns a done status
        // into kExitCannotCheck while any other status stands.
        if (!file) return;
        try {
            WriteWholeFile(*file, contents(), readableByAll);
        } catch (const std::exception& e) {
            console.err << Fill(admin_messages::kFileNotWritten, {Utf8FromSystemText(*file), Utf8FromSystemText(e.what())});
            if (status == kExitDone) status = kExitCannotCheck;
        }
    };
    // The metrics first: the record then holds the status the run ends with. The metrics hold
    // no secret, and the collector that reads them runs as a user of its own.
    keep(options.metrics, true, [&] {
        return PrometheusText(
            {options.table, document.branch, UnixTime(document.startedAt), UnixTime(*document.endedAt), &report, status});
    });
    // Written after the metrics, so a metrics failure shows in the record's status; a record
    // failure does not show in the metrics already written.
    keep(options.record, false, [&] { return JsonDocument(DocumentJson(document, status), 2) + "\n"; });
    // One line for the system's log (the Windows event log; on Linux the journal has standard
    // error already).
    const TLogSeverity severity = report.result == run_results::kFailed ? TLogSeverity::Error
                                  : report.result == run_results::kDone ? TLogSeverity::Information
                                                                          : TLogSeverity::Warning;
    // Failed maps to Error, done to Information, and any other result, such as busy or
    // interrupted, to Warning; the line carries the same document and status as the record.
    WriteSystemLog(severity, "tarvik-admin run " + options.table + ": " + JsonDocument(DocumentJson(document, status)));
    return status;
}

}  // namespace tarvik::admin
