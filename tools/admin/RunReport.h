#pragma once
// What `tarvik-admin run --json` prints, and `--record` keeps: one JSON document for every run,
// whatever happened, for a program to read instead of the messages meant for people.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/admin/Document.h"
#include "tools/admin/JsonText.h"

namespace tarvik::admin {

namespace run_results {
inline constexpr const char* kDone = "done";
inline constexpr const char* kBusy = "busy";              // another run holds the run lock
inline constexpr const char* kInterrupted = "interrupted";  // Ctrl-C or SIGTERM
inline constexpr const char* kFailed = "failed";
}  // namespace run_results

// The run's part of its document (tools/admin/Document.h): the counts and the lock. Every text
// in it is a TJsonText (JsonText.h): none reaches the document unconverted.
struct TRunReport {
    std::string result = run_results::kDone;  // one of run_results: the document's result
    int64_t products = 0;        // in produto, as the run read them
    int64_t probed = 0;          // products the run went through
    int64_t alreadyPresent = 0;  // of those, the ones that had their row
    int64_t inserted = 0;        // rows the server reported stored
    int64_t flights = 0;         // texts sent in flights (0 one at a time)
    int64_t unknown = 0;         // INSERTs whose outcome is unknown (a lost link, answers that did not match)
    bool countedOnly = false;    // --if-missing found nothing missing: the run was not started
    double seconds = 0;
    std::optional<TJsonText> lockName;    // once the settings named the branch
    std::optional<TJsonText> lockHolder;  // the connection that held it, when the run was busy
};

// The error part of a document for `error`, which ended the run; `timedOut` as in FailureKind.
TDocumentError ReportedError(const std::exception& error, bool timedOut);

// The document's details.
nlohmann::json ToJson(const TRunReport& report);

// The run's figures as node_exporter's textfile collector reads them: the last run of `table`
// for `branch` (its start and end as Unix times, its duration, the rows it inserted and left
// unknown, its exit status).
struct TRunMetrics {
    std::string table;
    std::optional<int64_t> branch;
    double startedAt = 0;  // seconds since 1970, UTC
    double endedAt = 0;
    const TRunReport* report = nullptr;
    int exitStatus = 0;
};
std::string PrometheusText(const TRunMetrics& metrics);

}  // namespace tarvik::admin
