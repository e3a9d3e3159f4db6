#pragma once
// The one JSON document `--json` prints for every subcommand, whatever happens: also on a usage
// error and on a failure before any link opens. Its shape is docs/tarvik-admin.schema.json
// (format kDocumentFormat); every key is always there, null when it has no value.
//
//   format, command, version, host, started_at, ended_at (UTC, RFC 3339), table, branch,
//   result, exit_status, error {kind, number, sqlstate, message, product}, details
//
// A subcommand fills in what it knows (table, branch, result, details); RunAdmin fills in the
// rest, the error of whatever ended the command, and writes it. Text is written as ASCII, every
// other character as a \u escape, so that no console code page changes it on its way.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/admin/JsonText.h"

namespace tarvik::admin {

inline constexpr int kDocumentFormat = 1;

// Why a command ended without doing its job: the kind (tools/admin/FailureKind.h), the server's
// or client library's number and SQLSTATE when one numbered it, the message, and the product
// the run stopped at.
using TWallClock = std::chrono::system_clock;

// A time as the document writes it: UTC, RFC 3339 with milliseconds ("2026-12-13T02:30:00.000Z").
std::string UtcText(TWallClock::time_point time);

struct TDocumentError {
    TJsonText kind;
    std::optional<unsigned> number;
    std::optional<TJsonText> sqlState;
    TJsonText message;
    std::optional<TJsonText> product;
};
void to_json(nlohmann::json& json, const TDocumentError& error);

struct TDocument {
    TWallClock::time_point startedAt = TWallClock::now();
    std::optional<TWallClock::time_point> endedAt;  // now, when the document is written, unless set
    std::string command;               // run, check, init, show, schedule; "" when none was read
    std::optional<std::string> table;  // the table the command was about
    std::optional<int64_t> branch;     // the logical branch (CodLogica) the settings name
    std::string result;                // the command's own word for how it ended
    std::optional<TDocumentError> error;
    nlohmann::json details;            // the command's own object; null when it did not get that far
};

// This machine's name, "" when it cannot be told; asked of the system once.
std::string HostName();

// The document as the program writes it: the envelope around `document`, ended now with
// `exitStatus`. JsonDocument (JsonText.h) writes it as ASCII.
nlohmann::json DocumentJson(const TDocument& document, int exitStatus);

}  // namespace tarvik::admin
