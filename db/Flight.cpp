/*
 * Sends several statements as one text over the link and reads each answer in turn, checking it
 * against what its statement expects. FlightText joins the prepared statements,
 * FlightAnswerMismatch judges a single answer by its column count and changed rows, and
 * ExecuteFlight walks the answers with mysql_next_result, collecting counts and, where asked,
 * first-column values. A stall watch runs only when more than one statement is sent. Reading stops
 * at the first failure or mismatch, and a flight whose outcome is unknown closes the link.
 */
#include "db/Flight.h"

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "client/Session.h"
#include "db/DbLink.h"
#include "db/Messages.h"
#include "db/StallWatch.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/WaitCursor.h"

namespace tarvik {

// No separator goes after the last statement: {"A", "B"} gives "A;B", and a single statement stays
// as it is.
std::string FlightText(const std::vector<std::string>& preparedStatements) {
    std::string text;
    for (const std::string& statement : preparedStatements) {
        if (!text.empty()) text += ';';
        text += statement;
    }
    return text;
}

// An empty text means the insert agreed; 0 or 2 changed rows gives the message naming "0" or "2".
std::string InsertOfOneRowMismatch(uint64_t changed) {
    return changed == 1 ? std::string() : Format(db_messages::kInsertChangedRows, std::to_string(changed).c_str());
}

// columns is -1 when the answer carried no result set. A control statement must carry none, a
// statement expecting 0 columns must carry none and change exactly one row, and any other needs
// exactly resultColumns columns (3 expected, 2 received gives kSelectColumns).
std::string FlightAnswerMismatch(const TFlightStatement& statement, long columns, uint64_t changed) {
    if (statement.control) {
        if (columns >= 0) return Format(db_messages::kControlAnsweredWithRows, static_cast<unsigned>(columns));
        return std::string();
    }
    if (statement.resultColumns == 0) {
        if (columns >= 0) return Format(db_messages::kInsertAnsweredWithRows, static_cast<unsigned>(columns));
        return InsertOfOneRowMismatch(changed);
    }
    if (columns < 0) return db_messages::kSelectAnsweredWithoutRows;
    if (static_cast<unsigned long>(columns) != statement.resultColumns)
        return Format(db_messages::kSelectColumns, static_cast<unsigned>(columns), statement.resultColumns);
    return std::string();
}

TFlightAnswer TDbLink::ExecuteFlight(const std::vector<TFlightStatement>& statements) {
    TWaitCursor cursor;
    RequireOpen();
    RequireLatin1();
    TFlightAnswer answer;
    if (statements.empty()) return answer;
    std::vector<std::string> prepared;
    prepared.reserve(statements.size());
    const TQuoting quoting = Quoting();
    for (const TFlightStatement& statement : statements) prepared.push_back(PrepareStatementText(statement.text, quoting));
    const std::string text = FlightText(prepared);

    MYSQL* link = handle_.get();
    // Restarted after each answer, so NoteFailure measures only the wait for the answer that
    // failed.
    auto waitingSince = std::chrono::steady_clock::now();
    // A text of several statements can be left without its last answers; the watch ends such a
    // wait well before the read timeout would, and always before it.
    const auto quiet = std::min<std::chrono::seconds>(TStallWatch::kDefaultQuiet,
                                                      std::chrono::seconds(parameters.readTimeoutSeconds / 2));
    // The quiet time is at most half the read timeout: with 300 seconds it cannot exceed 150.
    std::optional<TStallWatch> watch;
    if (statements.size() > 1) watch.emplace(*this, quiet);
    // When the watch reports a stall, the library's text is replaced by one counting the answers
    // received against the statements sent. linkLost and failed always take opposite values.
    const auto fail = [&] {
        answer.errorNumber = mysql_errno(link);
        answer.error = Trim(mysql_error(link));
        if (watch) {
            watch->Finished();
            if (const std::optional<unsigned> idle = watch->Stalled())
                answer.error = Format(db_messages::kFlightLeftUnanswered, static_cast<unsigned>(answer.counts.size()),
                                      static_cast<unsigned>(statements.size()), *idle);
        }
        answer.sqlState = mysql_sqlstate(link);
        NoteFailure(waitingSince);
        answer.linkLost = IsLinkLost(answer.errorNumber);
        answer.failed = !answer.linkLost;
    };
    const auto mismatch = [&](std::string why) {
        answer.mismatched = true;
        answer.mismatch = std::move(why);
    };
    if (!Transmit(text)) {
        fail();
    } else {
        for (;;) {
            const TResultHandle result = StoreResult();
            // A nonzero field count means the statement should have produced a result set, so a
            // missing one is a read failure rather than an answer without rows.
            if (!result && mysql_field_count(link) != 0) {
                // A result was announced and could not be read: the link broke under it.
                fail();
                break;
            }
            // This check runs before the answer is matched, so an answer beyond the last statement
            // is never indexed into statements.
            if (answer.counts.size() == statements.size()) {
                mismatch(Format(db_messages::kMoreAnswersThanStatements, static_cast<unsigned>(statements.size())));
                break;
            }
            const long columns = result ? static_cast<long>(mysql_num_fields(result.get())) : -1;
            const uint64_t count = result ? mysql_num_rows(result.get()) : mysql_affected_rows(link);
            std::string why = FlightAnswerMismatch(statements[answer.counts.size()], columns, count);
            if (!why.empty()) {
                mismatch(std::move(why));
                break;
            }
            answer.counts.push_back(count);
            // An entry is added for each accepted answer, even an empty one, so firstColumns lines
            // up index for index with counts. A NULL value is kept as an empty optional.
            std::vector<std::optional<std::string>>& kept = answer.firstColumns.emplace_back();
            if (result && columns > 0 && statements[answer.counts.size() - 1].keepFirstColumn) {
                while (const MYSQL_ROW row = mysql_fetch_row(result.get())) {
                    const unsigned long* lengths = mysql_fetch_lengths(result.get());
                    if (row[0]) kept.emplace_back(std::string(row[0], lengths[0]));
                    else kept.emplace_back();
                }
            }
            waitingSince = std::chrono::steady_clock::now();
            if (watch) watch->Answered();
            // mysql_next_result returns -1 when no answers remain, 0 when another follows, and a
            // positive value on error.
            const int more = mysql_next_result(link);
            if (more == -1) break;
            if (more > 0) {
                fail();
                break;
            }
        }
        // Missing answers count as a mismatch only when nothing has already explained why they are
        // missing.
        if (!answer.failed && !answer.OutcomeUnknown() && answer.counts.size() < statements.size())
            mismatch(Format(db_messages::kFewerAnswersThanStatements, static_cast<unsigned>(answer.counts.size()),
                            static_cast<unsigned>(statements.size())));
    }
    if (watch) watch->Finished();
    // Nothing more is read from a link whose answers no longer line up with what was sent, or
    // that broke: closing it ends the session on the server, which frees what it held.
    if (answer.OutcomeUnknown()) Close();
    return answer;
}

}  // namespace tarvik
