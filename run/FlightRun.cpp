#include "run/FlightRun.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "run/Messages.h"

namespace tarvik {
namespace {

constexpr size_t kMaxFlightBytes = 1024 * 1024;

struct TFlightProduct {
    std::string id;                // as the probe writes it
    std::optional<int32_t> number;  // as the insert writes it, when it converts
    std::exception_ptr numberError;
};

// INSERTs of one flight waiting for a text: each with its product, and the gauge's value before
// it (where the gauge stops when the server refuses it) and after the last of them.
struct TInsertBatch {
    std::vector<std::string> statements;
    std::vector<std::string> ids;
    std::vector<int32_t> gaugeBefore;
    int32_t gaugeAfter = 0;
    size_t bytes = 0;  // joined into a text

    bool Empty() const { return statements.empty(); }
    // The gauge's value before the INSERT at `index`; past the last one, after all of them.
    int32_t GaugeBefore(size_t index) const { return index < gaugeBefore.size() ? gaugeBefore[index] : gaugeAfter; }
};

size_t FlightBytes(TDbTransaction& link, const TFlightLimits& limits) {
    if (limits.bytes > 0) return limits.bytes;
    const std::string packet = link.EvaluateExpression("@@max_allowed_packet");
    size_t bytes = 0;
    for (const char c : packet) {
        if (c < '0' || c > '9') break;
        bytes = std::min<size_t>(bytes * 10 + static_cast<size_t>(c - '0'), kMaxFlightBytes * 4);
    }
    return std::clamp<size_t>(bytes / 4, 1, kMaxFlightBytes);
}

// The bytes `statement` adds to a text of `bytes` bytes.
size_t Joined(size_t bytes, const std::string& statement) { return bytes + (bytes > 0 ? 1 : 0) + statement.size(); }

// The branch as read once for one flight, each half when first needed. The run one at a time
// reads sistema_qor.ini afresh for every probe and every row; in a flight those reads were most
// of the client's time, for the same values unless the file changes during the run.
TBranchIdentity ReadOncePerFlight(const TBranchIdentity& branch) {
    return TBranchIdentity{[branch, number = std::optional<int32_t>()]() mutable {
                               if (!number) number = branch.codLogica();
                               return *number;
                           },
                           [branch, code = std::optional<std::string>()]() mutable {
                               if (!code) code = branch.lojasLeram();
                               return *code;
                           }};
}

// The probes of one text, each with its product.
struct TProbeBatch {
    std::vector<std::string> statements;
    std::vector<std::string> ids;
    // One statement for all of them (TFlightProbe), or the window's probe of each.
    bool batched = false;

    // The product a statement of the batch names when it fails or is left unknown: the first of
    // a batched probe, a product's own probe otherwise.
    std::string ProductAt(size_t index) const {
        if (ids.empty()) return std::string();
        return batched ? ids.front() : ids[std::min(index, ids.size() - 1)];
    }
};

// The probe of a whole flight: which of `ids` already have their row for the branch, in one
// statement ("Select produto_id from T where produto_id in (1,2,3) and filial_id = 3"), the
// window's condition for each of them. Made of the parts around the ids, so that a flight can
// grow it id by id within its bound of bytes.
struct TFlightProbe {
    std::string head;  // up to "in ("
    std::string tail;  // from ")"
    size_t bytes = 0;  // of the statement with the ids so far
    std::string ids;

    TFlightProbe(const std::string& table, int32_t branchNumber)
        : head("Select produto_id from " + table + " where produto_id in ("),
          tail(") and filial_id = " + std::to_string(branchNumber)),
          bytes(head.size() + tail.size()) {}
    // Its bytes with `id` added.
    size_t With(const std::string& id) const { return bytes + id.size() + (ids.empty() ? 0 : 1); }
    void Add(const std::string& id) {
        bytes = With(id);
        if (!ids.empty()) ids += ',';
        ids += id;
    }
    std::string Statement() const { return head + ids + tail; }
};

// The rows a flight probe found for each product of `ids`, from the produto_id of each row it
// returned; nullopt when a row's id is not written as one of them (a column that prints 7 as
// "07" or "7.0"), for the window's probes to tell instead.
std::optional<std::vector<uint64_t>> RowsFound(const std::vector<std::string>& ids,
                                               const std::vector<std::optional<std::string>>& returned) {
    std::vector<uint64_t> found(ids.size(), 0);
    std::unordered_map<std::string, size_t> at;
    for (size_t i = 0; i < ids.size(); ++i) at.emplace(ids[i], i);
    for (const std::optional<std::string>& id : returned) {
        const auto product = id ? at.find(*id) : at.end();
        if (product == at.end()) return std::nullopt;
        ++found[product->second];
    }
    return found;
}

// The product of the statement at `index` of a text that holds `inserts` (between START
// TRANSACTION and COMMIT when `wrapped`) and then `probes`. START TRANSACTION names the first
// insert's product, COMMIT the last one's. An index past the last statement (the server answered
// every one and went on) names the text's last product: whatever the server answers, no index
// reaches past what the batches hold.
std::string ProductOfStatement(const TInsertBatch& inserts, const TProbeBatch& probes, bool wrapped, size_t index) {
    const size_t count = inserts.ids.size();
    if (count > 0) {
        const size_t opening = wrapped ? 1 : 0;
        if (index < count + opening) return inserts.ids[index < opening ? 0 : index - opening];
        if (wrapped && index == count + 1) return inserts.ids.back();
        index -= count + 2 * opening;
    }
    if (!probes.ids.empty()) return probes.ProductAt(index);
    return count > 0 ? inserts.ids.back() : std::string();
}

// Sends the texts of a run in flights and settles their answers: the rows posted, the gauge, the
// refusals and lost answers.
class TFlightSender {
public:
    TFlightSender(TRunView& view, TDbTransaction& link, TDbQuery& inclui)
        : view_(view), link_(link), inclui_(inclui), probeColumns_(inclui.ColumnCount()),
          gaugeStart_(view.GaugeProgress()) {}

    // The gauge's value once `products` of the run's products are done.
    int32_t GaugeAt(size_t products) const { return gaugeStart_ + static_cast<int32_t>(products); }

    // Sends `inserts` as one transaction and then `probes`, as one text ("START TRANSACTION;
    // INSERT ...; COMMIT; SELECT ..."), and returns the probes' answers: the rows each found, and
    // for a batched probe the ids it returned. A flight costs the server one commit, not one per
    // row. The INSERTs count as posted rows once
    // their COMMIT is answered; the gauge moves past the batch then. When an INSERT is refused,
    // the ones before it are committed (unless the server rolled the transaction back, as it
    // does on a deadlock, which is then said) and the run stops at it, with the gauge there.
    // Throws EFlightOutcomeUnknown, naming the first product whose outcome is unknown, when
    // answers were lost or did not match the statements (the link is closed then): before the
    // COMMIT was answered the whole transaction is unknown, all of it stored or none.
    struct TProbeAnswers {
        std::vector<uint64_t> rows;
        std::vector<std::vector<std::optional<std::string>>> ids;
    };
    TProbeAnswers Send(TInsertBatch inserts, TProbeBatch probes) {
        const size_t count = inserts.statements.size();
        // One INSERT alone commits by itself, and goes as the window sends it.
        const bool wrapped = count > 1;
        const size_t opening = wrapped ? 1 : 0;                    // START TRANSACTION
        const size_t committed = count + 2 * opening;              // answers up to and with the COMMIT
        std::vector<TFlightStatement> text;
        text.reserve(committed + probes.statements.size());
        if (wrapped) text.push_back(TFlightStatement::Control("START TRANSACTION"));
        for (std::string& insert : inserts.statements) text.push_back(TFlightStatement::InsertOfOneRow(std::move(insert)));
        if (wrapped) text.push_back(TFlightStatement::Control("COMMIT"));
        for (std::string& probe : probes.statements)
            text.push_back(probes.batched ? TFlightStatement::SelectKeepingFirstColumn(std::move(probe), 1)
                                          : TFlightStatement::Select(std::move(probe), probeColumns_));
        if (text.empty()) return {};
        const TFlightAnswer answer = link_.ExecFlight(text);
        view_.FlightAnswered();
        // Answers went on past the last statement (one more came, or the last one announced more
        // and then the link failed): the server ran something that was not sent, somewhere in
        // this text, so not even the answers that came are known to be what was meant.
        const bool pastTheText = answer.OutcomeUnknown() && answer.counts.size() >= text.size();
        const size_t answered = pastTheText ? 0 : answer.counts.size();
        if (answer.OutcomeUnknown()) {
            // Before its COMMIT was answered, the server may have run all of the transaction or
            // none of it; after, only probes were left, which change nothing.
            const size_t stored = answered >= committed ? count : 0;
            Posted(stored);
            MoveGaugeTo(inserts.GaugeBefore(stored));
            const std::string product = ProductOfStatement(inserts, probes, wrapped, stored == count ? answered : 0);
            const std::string& why = answer.mismatched ? answer.mismatch : answer.error;
            throw EFlightOutcomeUnknown(
                Format(run_messages::kFlightInsertFailed, inclui_.Name().c_str(), product.c_str(), why.c_str()),
                answer.errorNumber, count - stored, product);
        }
        if (answer.failed && answered < committed) {
            // Refused at START TRANSACTION, at an INSERT or at the COMMIT: the INSERTs before it
            // stand in the open transaction, unless the server rolled it back.
            const size_t before = std::min(answered > opening ? answered - opening : 0, count);
            const std::string product = ProductOfStatement(inserts, probes, wrapped, answered);
            std::string message =
                Format(run_messages::kFlightInsertFailed, inclui_.Name().c_str(), product.c_str(), answer.error.c_str());
            const size_t stored = wrapped ? CommitBefore(inserts, before, message) : before;
            Posted(stored);
            MoveGaugeTo(inserts.GaugeBefore(stored));
            throw EFlightInsertRefused(std::move(message), answer.errorNumber, answer.sqlState, product);
        }
        Posted(count);
        if (count > 0) MoveGaugeTo(inserts.gaugeAfter);
        if (answer.failed) throw EDatabaseError(answer.error, answer.errorNumber, answer.sqlState);
        const auto from = static_cast<std::ptrdiff_t>(committed);
        return {{answer.counts.begin() + from, answer.counts.end()},
                {answer.firstColumns.begin() + from, answer.firstColumns.end()}};
    }

    // The window's probe of each of `ids`, in texts within `maxBytes`: the rows each found.
    std::vector<uint64_t> ProbeOneByOne(const std::string& table, const std::vector<std::string>& ids,
                                        int32_t branchNumber, size_t maxBytes) {
        std::vector<uint64_t> found;
        size_t next = 0;
        while (next < ids.size()) {
            TProbeBatch text;
            size_t bytes = 0;
            for (; next < ids.size(); ++next) {
                std::string probe = ProbeStatement(table, ids[next], branchNumber);
                if (bytes > 0 && Joined(bytes, probe) > maxBytes) break;
                bytes = Joined(bytes, probe);
                text.statements.push_back(std::move(probe));
                text.ids.push_back(ids[next]);
            }
            const TProbeAnswers answers = Send({}, std::move(text));
            found.insert(found.end(), answers.rows.begin(), answers.rows.end());
        }
        return found;
    }

    void MoveGaugeTo(int32_t progress) {
        while (view_.GaugeProgress() < progress) view_.SetGaugeProgress(view_.GaugeProgress() + 1);
    }

private:
    void Posted(size_t rows) {
        for (size_t k = 0; k < rows; ++k) view_.RowPosted();
    }

    // After a refusal inside the flight's transaction: commits the `before` INSERTs that came
    // before it and returns how many are stored; 0, said in `message`, when the server had
    // rolled the transaction back (a deadlock, a lock wait timeout where the server rolls back
    // on one). A link lost on the way leaves them unknown, all or none: EFlightOutcomeUnknown.
    size_t CommitBefore(const TInsertBatch& inserts, size_t before, std::string& message) {
        if (inserts.Empty()) return 0;
        try {
            if (!link_.InTransaction(inclui_.Name())) {
                if (before > 0) message += Format(run_messages::kFlightRolledBack, static_cast<unsigned>(before));
                return 0;
            }
            link_.ExecStatement("COMMIT", inclui_.Name());
        } catch (const EDatabaseError& e) {
            link_.Disconnect();
            const std::string& first = inserts.ids.front();
            throw EFlightOutcomeUnknown(
                Format(run_messages::kFlightInsertFailed, inclui_.Name().c_str(), first.c_str(), e.what()),
                e.ErrorNumber(), before, first);
        }
        return before;
    }

    TRunView& view_;
    TDbTransaction& link_;
    TDbQuery& inclui_;
    const unsigned probeColumns_;  // a probe asks for every column of the table, as QInclui does
    const int32_t gaugeStart_;
};

}  // namespace

void RunGenerationInFlights(TRunView& view, const std::string& table, TDbTransaction& link, TDbQuery& produtos,
                            TDbQuery& inclui, const TBranchIdentity& branch, const TFlightLimits& limits,
                            const std::function<void()>& finished) {
    OpenRunQueries(view, table, produtos, inclui);
    const size_t maxBytes = FlightBytes(link, limits);
    const size_t maxProducts = std::max<size_t>(limits.products, 1);
    TFlightSender sender(view, link, inclui);
    size_t taken = 0;       // products taken from produtos so far
    TInsertBatch pending;  // the last flight's INSERTs, sent at the head of the next flight's probes

    while (!produtos.AtEnd()) {
        // A stop leaves the pending INSERTs unsent: of their flight only the probes were made.
        if (view.StopRequested()) throw ERunStopped(run_messages::kRunStopped);

        // The probe of one flight, one statement for all its products, after the previous
        // flight's INSERTs in the same text.
        const TBranchIdentity flightBranch = ReadOncePerFlight(branch);
        const size_t flightStart = taken;
        std::vector<TFlightProduct> flight;
        std::vector<std::string> flightIds;
        std::unordered_set<std::string> ids;
        std::optional<TFlightProbe> flightProbe;
        // An error in making a probe (a product id that is no integer, the branch number that
        // cannot be read or has changed) stops the run at that product, once the products
        // before it are probed and their rows stored, as one at a time they would be.
        std::exception_ptr probeStop;
        try {
            while (!produtos.AtEnd() && flight.size() < maxProducts) {
                TFlightProduct product;
                product.id = produtos.GetFieldText("produto_id");
                // A product listed again waits for a later flight, after this one's INSERT.
                if (ids.count(product.id)) break;
                RequireProductIdInStatement(product.id);
                if (!flightProbe) flightProbe.emplace(table, flightBranch.codLogica());
                const size_t probeBytes = flightProbe->With(product.id);
                if ((pending.bytes > 0 || !flight.empty()) &&
                    (pending.bytes > 0 ? pending.bytes + 1 + probeBytes : probeBytes) > maxBytes)
                    break;
                try {
                    product.number = ProductNumber(produtos, product.id);
                } catch (...) {
                    product.numberError = std::current_exception();
                }
                flightProbe->Add(product.id);
                ids.insert(product.id);
                flightIds.push_back(product.id);
                flight.push_back(std::move(product));
                produtos.MoveNext();
                ++taken;
            }
        } catch (...) {
            probeStop = std::current_exception();
        }
        if (flight.empty()) {
            // Not even one probe fits beside the pending INSERTs, or the first one could not be
            // made: they go alone.
            sender.Send(std::move(pending), {});
            pending = {};
            if (probeStop) std::rethrow_exception(probeStop);
            continue;
        }
        const TFlightSender::TProbeAnswers answers =
            sender.Send(std::move(pending), TProbeBatch{{flightProbe->Statement()}, flightIds, true});
        pending = {};
        std::optional<std::vector<uint64_t>> rowsFound =
            answers.ids.empty() ? std::nullopt : RowsFound(flightIds, answers.ids.front());
        // The flight's probe cannot tell: the window's probe of each product goes instead.
        if (!rowsFound) rowsFound = sender.ProbeOneByOne(table, flightIds, flightBranch.codLogica(), maxBytes);
        const std::vector<uint64_t>& found = *rowsFound;

        // The INSERTs of the products whose probe found no row, in order. An error in making
        // one stops the run there, once the ones before it are stored.
        std::vector<TInsertBatch> batches(1);
        std::exception_ptr stop;
        size_t stopAt = flight.size();
        for (size_t i = 0; i < flight.size(); ++i) {
            if (found[i] != 0) continue;
            std::string insert;
            try {
                if (flight[i].numberError) std::rethrow_exception(flight[i].numberError);
                AppendProductRow(inclui, *flight[i].number, flightBranch);
                insert = inclui.TakeAppendedRowInsert();
            } catch (...) {
                stop = std::current_exception();
                stopAt = i;
                break;
            }
            TInsertBatch* batch = &batches.back();
            if (!batch->Empty() && Joined(batch->bytes, insert) > maxBytes) {
                batch->gaugeAfter = sender.GaugeAt(flightStart + i);
                batch = &batches.emplace_back();
            }
            batch->bytes = Joined(batch->bytes, insert);
            batch->statements.push_back(std::move(insert));
            batch->ids.push_back(flight[i].id);
            batch->gaugeBefore.push_back(sender.GaugeAt(flightStart + i));
        }
        batches.back().gaugeAfter = sender.GaugeAt(flightStart + stopAt);
        if (!stop) stop = probeStop;

        // Every batch but the last goes alone; the last waits for the next flight's probes,
        // unless the run ends here.
        for (size_t b = 0; b + 1 < batches.size(); ++b) sender.Send(std::move(batches[b]), {});
        if (stop) {
            sender.Send(std::move(batches.back()), {});
            sender.MoveGaugeTo(sender.GaugeAt(flightStart + stopAt));
            std::rethrow_exception(stop);
        }
        pending = std::move(batches.back());
        if (pending.Empty()) sender.MoveGaugeTo(pending.gaugeAfter);
    }
    sender.Send(std::move(pending), {});

    CloseRunQueries(view, produtos, inclui, finished);
}

}  // namespace tarvik
