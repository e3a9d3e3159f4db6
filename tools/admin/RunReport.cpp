/*
 * Turns a finished run into what programs read. ReportedError maps the exception that ended the
 * run to the document's error part, ToJson lays out a TRunReport's counts and lock as the
 * document's details, and PrometheusText writes the run's figures as gauges for node_exporter's
 * textfile collector. The three share no state, and each builds a fresh result from its argument.
 */
#include "tools/admin/RunReport.h"

#include <cstdio>

#include "platform/Errors.h"
#include "run/FlightRun.h"
#include "run/GenerationRun.h"
#include "tools/admin/FailureKind.h"
#include "tools/admin/Text.h"

namespace tarvik::admin {

// Kind and message are set for every exception; a database error also adds its number when nonzero
// and its SQL state when not empty.
TDocumentError ReportedError(const std::exception& error, bool timedOut) {
    TDocumentError reported;
    reported.kind = TJsonText::FromLink(FailureKind(error, timedOut));
    reported.message = TJsonText::FromMessage(error.what());
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error)) {
        if (database->ErrorNumber() != 0) reported.number = database->ErrorNumber();
        if (!database->SqlState().empty()) reported.sqlState = TJsonText::FromLink(database->SqlState());
    }
    // The casts are tried in this order and only the first match sets the product; an ERunError
    // sets it only when its product is not empty.
    if (const auto* unknown = dynamic_cast<const EFlightOutcomeUnknown*>(&error))
        reported.product = TJsonText::FromLink(unknown->Product());
    else if (const auto* insert = dynamic_cast<const EInsertOutcomeUnknown*>(&error))
        reported.product = TJsonText::FromLink(insert->Product());
    else if (const auto* refused = dynamic_cast<const EFlightInsertRefused*>(&error))
        reported.product = TJsonText::FromLink(refused->Product());
    else if (const auto* refusal = dynamic_cast<const ERunError*>(&error); refusal && !refusal->Product().empty())
        reported.product = TJsonText::FromLink(refusal->Product());
    return reported;
}

nlohmann::json ToJson(const TRunReport& r) {
    using nlohmann::json;
    // An absent lock name or holder comes out as JSON null, so the lock object always has both
    // keys.
    return {{"products", r.products},
            {"probed", r.probed},
            {"already_present", r.alreadyPresent},
            {"inserted", r.inserted},
            {"unknown", r.unknown},
            {"flights", r.flights},
            {"counted_only", r.countedOnly},
            {"seconds", r.seconds},
            {"lock",
             {{"name", r.lockName ? json(*r.lockName) : json()}, {"holder", r.lockHolder ? json(*r.lockHolder) : json()}}}};
}

namespace {

// A label's value as the exposition format writes it: backslash, quote and line feed escaped.
std::string LabelValue(const std::string& text) {
    // Only backslash, quote and line feed are escaped, so a table named x"y becomes x\"y inside
    // the label's quotes.
    std::string escaped;
    for (const char c : text) {
        if (c == '\\') escaped += "\\\\";
        else if (c == '"') escaped += "\\\"";
        else if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

std::string Number(double value) {
    char text[40];
    // Always three decimals: 12.5 prints as 12.500.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

std::string PrometheusText(const TRunMetrics& m) {
    // The table is converted to UTF-8 before escaping, and the branch label appears only when a
    // branch is known, as in {table="x",branch="3"}.
    std::string labels = "{table=\"" + LabelValue(Utf8FromWindows1252(m.table)) + "\"";
    if (m.branch) labels += ",branch=\"" + std::to_string(*m.branch) + "\"";
    labels += "}";
    struct TMetric {
        const char* name;
        const char* help;
        std::string value;
    };
    // The duration is derived rather than stored: a start of 100.0 and an end of 160.5 give
    // 60.500.
    const TMetric metrics[] = {
        {"tarvik_run_last_start_timestamp_seconds", "When the last run of the table started (Unix time).",
         Number(m.startedAt)},
        {"tarvik_run_last_end_timestamp_seconds", "When the last run of the table ended (Unix time).",
         Number(m.endedAt)},
        {"tarvik_run_last_duration_seconds", "How long the last run of the table took.",
         Number(m.endedAt - m.startedAt)},
        {"tarvik_run_last_rows_inserted", "Rows the last run inserted.", std::to_string(m.report->inserted)},
        {"tarvik_run_last_rows_unknown", "Inserts of the last run whose outcome is unknown.",
         std::to_string(m.report->unknown)},
        {"tarvik_run_last_exit_status", "The exit status of the last run (0: done).", std::to_string(m.exitStatus)},
    };
    std::string text;
    // Each metric gets a HELP line, a TYPE line and one sample line that carries the shared
    // labels.
    for (const TMetric& metric : metrics) {
        text += std::string("# HELP ") + metric.name + " " + metric.help + "\n";
        text += std::string("# TYPE ") + metric.name + " gauge\n";
        text += std::string(metric.name) + labels + " " + metric.value + "\n";
    }
    return text;
}

}  // namespace tarvik::admin
