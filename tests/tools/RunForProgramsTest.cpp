// tarvik-admin run for programs that drive it (a fleet's playbooks, systemd, a scheduler): one
// JSON document whatever happens, a failure's kind, waiting for another run's lock, counting
// first, a record kept on disk, and SIGTERM stopping a run as Ctrl-C does.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "run/RunLock.h"
#include "tests/run/RunSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/tools/BranchFixture.h"
#include "tools/admin/RunReport.h"

namespace tarvik {
namespace {

using nlohmann::json;
using test::Admin;
using test::TAdminResult;

class RunForProgramsTest : public test::BranchFixture {
protected:
    TAdminResult Run(std::vector<std::string> extra = {}, const std::string& table = "estoque_minimo") {
        std::vector<std::string> arguments = {"run", dir.Path(), "--table", table, "--quiet", "--json"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return Admin(arguments);
    }
    // sistema_qor.ini alone, for `database` with `password`, the store code from the file.
    void InitWith(const std::string& database, const std::string& password) {
        const TAdminResult r = Admin({"init", dir.Path(), "--force", "--host", "127.0.0.1", "--database", database,
                                      "--branch", "3", "--use-logical-branch"},
                                     password + "\n");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string LockName() { return RunLockName(db.Name(), "estoque_minimo", 3); }
    std::string Holder() { return db.Scalar("SELECT IS_USED_LOCK('" + LockName() + "')"); }
};

// Standard output is the document alone, in both modes.
TEST_F(RunForProgramsTest, ADoneRunSaysWhatItFoundAndDid) {
    Init();
    for (const char* mode : {"--flight-size=2", "--one-at-a-time"}) {
        SCOPED_TRACE(mode);
        db.Exec("DELETE FROM estoque_minimo WHERE lojas_leram = 'C'");
        const TAdminResult r = Run({mode});
        ASSERT_EQ(r.status, 0) << r.err;
        const json report = json::parse(r.out);
        EXPECT_EQ(report["result"], "done");
        EXPECT_EQ(report["table"], "estoque_minimo");
        EXPECT_EQ(report["details"]["products"], 6);
        EXPECT_EQ(report["details"]["probed"], 6);
        EXPECT_EQ(report["details"]["inserted"], 3);         // products 1, 3 and 5
        EXPECT_EQ(report["details"]["already_present"], 3);  // 2, 4, and 5 again
        EXPECT_EQ(report["details"]["unknown"], 0);
        EXPECT_EQ(report["details"]["counted_only"], false);
        // Flights of two: 1 2, then 3 4, 5 (5 again waits for the next) and 5, each with the
        // INSERTs of the one before; the last finds nothing missing.
        EXPECT_EQ(report["details"]["flights"], std::string(mode) == "--one-at-a-time" ? 0 : 4);
        EXPECT_EQ(report["details"]["lock"], json({{"name", LockName()}, {"holder", nullptr}}));
        EXPECT_EQ(report["error"], nullptr);
        EXPECT_GT(report["details"]["seconds"].get<double>(), 0);
    }
}

TEST_F(RunForProgramsTest, EachFailureHasItsKindNumberAndSqlState) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* table;
        const char* kind;
        unsigned number;  // 0: any
        const char* sqlState;
        const char* product;  // "": none
        const char* mode = "--flight-size=200";
    } cases[] = {
        {"nothing listens there", [this] { Init({}, "127.255.255.254"); }, "estoque_minimo",
         "unreachable", 0, "HY000", ""},
        {"a wrong password", [this] { InitWith(db.Name(), "not the password"); },
         "estoque_minimo", "access", 1045, "28000", ""},
        {"no such database", [this] { InitWith("tarvik_t_no_such_db", test::TestServer().password); },
         "estoque_minimo", "unknown_database", 1049, "42000", ""},
        {"no such table", [this] {
             Init();
             db.Exec("DROP TABLE estoque_minimo2");
         }, "estoque_minimo2", "missing_table", 1146, "42S02", ""},
        {"a refused insert", [this] {
             Init();
             db.Exec("ALTER TABLE estoque_minimo2 ADD CONSTRAINT sem_tres CHECK (produto_id <> 3)");
         }, "estoque_minimo2", "insert_refused", 4025, "23000", "3"},
        {"a product id that is no integer", [this] {
             Init();
             db.Exec("ALTER TABLE produto MODIFY produto_id VARCHAR(20) NOT NULL");
             db.Exec("INSERT INTO produto VALUES ('7;x')");
         }, "estoque_minimo", "product_id", 0, "", "7;x"},
        // The kind comes from where the run failed, whatever the server's text says.
        {"a trigger whose text reads like a refused TLS", [this] {
             Init();
             db.Exec("CREATE TRIGGER recusa BEFORE INSERT ON estoque_minimo FOR EACH ROW SIGNAL SQLSTATE '45000'"
                     " SET MESSAGE_TEXT = 'x) could not be set up as the settings ask: y'");
         }, "estoque_minimo", "insert_refused", 1644, "45000", "1"},
        {"a product id wider than the run writes, in flights", [this] {
             Init();
             db.Exec("ALTER TABLE produto MODIFY produto_id BIGINT NOT NULL");
             db.Exec("INSERT INTO produto VALUES (3000000000)");
         }, "estoque_minimo", "product_id", 0, "", "3000000000"},
        {"a product id wider than the run writes, one at a time", [this] {
             Init();
             db.Exec("ALTER TABLE produto MODIFY produto_id BIGINT NOT NULL");
             db.Exec("INSERT INTO produto VALUES (3000000000)");
         }, "estoque_minimo", "product_id", 0, "", "3000000000", "--one-at-a-time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.Exec("DROP TABLE IF EXISTS produto, estoque_minimo, estoque_minimo2, identificacao_servidor");
        SetUp();
        c.arrange();
        const TAdminResult r = Run({c.mode}, c.table);
        EXPECT_EQ(r.status, 1) << r.err;
        const json report = json::parse(r.out);
        EXPECT_EQ(report["result"], "failed");
        const json& error = report["error"];
        EXPECT_EQ(error["kind"], c.kind) << report.dump();
        if (c.number) {
            EXPECT_EQ(error["number"], c.number);
        }
        EXPECT_EQ(error["sqlstate"], *c.sqlState ? json(c.sqlState) : json()) << report.dump();
        EXPECT_EQ(error["product"], *c.product ? json(c.product) : json()) << report.dump();
        EXPECT_FALSE(error["message"].get<std::string>().empty());
    }
}

// An INSERT whose answer never came within the link's read timeout (another session holds the
// row's key) is a timeout, in flights and one at a time; its outcome is unknown all the same.
TEST_F(RunForProgramsTest, AnAnswerLostToTheReadTimeoutIsATimeout) {
    const TBranchIdentity branch{[] { return 3; }, [] { return std::string("C"); }};
    for (const bool flights : {true, false}) {
        SCOPED_TRACE(flights ? "flights" : "one at a time");
        db.Exec("DROP TABLE IF EXISTS produto, estoque_minimo, estoque_minimo2, identificacao_servidor");
        SetUp();
        db.Exec("DELETE FROM estoque_minimo WHERE lojas_leram = 'y'");  // product 4's second row, for the gate's key
        const test::TInsertGate gate(db);
        TRunComponents components;
        test::PointAt(components, test::TestServer(), db.Name());
        components.Conexao().SetReadTimeout(2);
        test::TQuietView view;
        std::optional<admin::TDocumentError> reported;
        bool outcomeUnknown = false;
        try {
            if (flights) components.RunInFlights(view, "estoque_minimo", TFlightLimits{200, 0}, branch);
            else components.Run(view, "estoque_minimo", branch);
        } catch (const std::exception& e) {
            outcomeUnknown = dynamic_cast<const EStatementOutcomeUnknown*>(&e) != nullptr;
            reported = admin::ReportedError(e, components.Transacao().TimedOut());
        }
        ASSERT_TRUE(reported) << "the run went on";
        EXPECT_TRUE(outcomeUnknown);
        EXPECT_EQ(nlohmann::json(reported->kind), "timeout") << reported->message.Utf8();
        EXPECT_EQ(view.posted, 0);
    }
}

// Texts from the server (a trigger's message in latin1, bytes that are no UTF-8, a product id
// read back) reach the document decoded as the link's latin1: standard output is always one JSON
// document, and the run's own status and kind stand.
TEST_F(RunForProgramsTest, ServerTextsReachTheDocumentAsUtf8) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* kind;
        std::string text;  // the UTF-8 the message ends with, or the product
        bool product;
    } cases[] = {
        {"a trigger's message in latin1", [this] {
             db.Exec("CREATE TRIGGER recusa BEFORE INSERT ON estoque_minimo FOR EACH ROW BEGIN"
                     " DECLARE m VARCHAR(64) CHARACTER SET latin1 DEFAULT CONVERT(UNHEX('70726F6475746F206EE36F2"
                     "07065726D697469646F') USING latin1);"
                     " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m; END");
         }, "insert_refused", "produto n\xC3\xA3o permitido", false},
        // C3 28 and a lone FF are no UTF-8 at all. 0x81, one of the five bytes Windows-1252 leaves
        // undefined, the server itself sends as the text \0081.
        {"a trigger's message of bytes that are no UTF-8", [this] {
             db.Exec("CREATE TRIGGER recusa BEFORE INSERT ON estoque_minimo FOR EACH ROW BEGIN"
                     " DECLARE m VARCHAR(64) CHARACTER SET latin1 DEFAULT CONVERT(UNHEX('8081C328FF') USING latin1);"
                     " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = m; END");
         }, "insert_refused", "\xE2\x82\xAC\\0081\xC3\x83(\xC3\xBF", false},
        {"a product id of bytes that are no UTF-8", [this] {
             db.Exec("ALTER TABLE produto MODIFY produto_id VARCHAR(20) CHARACTER SET latin1 NOT NULL");
             db.Exec("INSERT INTO produto VALUES (CONVERT(UNHEX('E7FF') USING latin1))");
         }, "product_id", "\xC3\xA7\xC3\xBF", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db.Exec("DROP TABLE IF EXISTS produto, estoque_minimo, estoque_minimo2, identificacao_servidor");
        SetUp();
        Init();
        c.arrange();
        for (const char* mode : {"--flight-size=200", "--one-at-a-time"}) {
            SCOPED_TRACE(mode);
            const std::string record = dir.File("last-run.json");
            const TAdminResult r = Run({mode, "--record", record});
            EXPECT_EQ(r.status, 1) << r.err;
            json report;
            ASSERT_NO_THROW(report = json::parse(r.out)) << r.out;
            EXPECT_EQ(test::ReadWholeFile(record), r.out);
            EXPECT_EQ(report["result"], "failed");
            EXPECT_EQ(report["error"]["kind"], c.kind) << report.dump();
            if (c.product) {
                EXPECT_EQ(report["error"]["product"], c.text) << report.dump();
            } else {
                const std::string message = report["error"]["message"].get<std::string>();
                EXPECT_TRUE(message.size() >= c.text.size() &&
                            message.compare(message.size() - c.text.size(), c.text.size(), c.text) == 0)
                    << message;
                EXPECT_EQ(report["error"]["sqlstate"], "45000");
            }
        }
    }
}

// Another session holds the run lock: busy at once, or the run waits until it is given back.
TEST_F(RunForProgramsTest, ABusyLockIsReportedOrWaitedFor) {
    Init();
    test::TAdminConnection other;
    ASSERT_EQ(other.Scalar("SELECT GET_LOCK('" + LockName() + "', 0)"), "1");
    const TAdminResult busy = Run();
    EXPECT_EQ(busy.status, 75);
    const json report = json::parse(busy.out);
    EXPECT_EQ(report["result"], "busy");
    EXPECT_EQ(report["error"]["kind"], "lock_held");
    EXPECT_EQ(report["details"]["lock"]["holder"], std::to_string(other.ThreadId()));
    EXPECT_EQ(report["details"]["inserted"], 0);

    std::thread giveBack([&other, name = LockName()] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.Exec("DO RELEASE_LOCK('" + name + "')");
    });
    const auto start = std::chrono::steady_clock::now();
    const TAdminResult waited = Run({"--wait-for-lock", "30"});
    giveBack.join();
    EXPECT_EQ(waited.status, 0) << waited.err;
    EXPECT_EQ(json::parse(waited.out)["details"]["inserted"], 3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// SIGTERM (systemctl stop, whose timeout is shorter than a nightly run's wait) or Ctrl-C while the
// run waits for another run's lock ends the wait at once: the document is printed, nothing is
// inserted, and the server no longer waits on the run's behalf, so the lock never goes to it.
TEST_F(RunForProgramsTest, AStopWhileWaitingForTheLockEndsTheWaitAtOnce) {
    Init();
    test::TAdminConnection other;
    ASSERT_EQ(other.Scalar("SELECT GET_LOCK('" + LockName() + "', 0)"), "1");
    // The run's session while its GET_LOCK waits ("" while none does).
    const auto waiting = [this, &other] {
        return db.Scalar("SELECT MAX(id) FROM information_schema.processlist WHERE info LIKE '%GET_LOCK(''" +
                         LockName() + "''%' AND id NOT IN (CONNECTION_ID(), " + std::to_string(other.ThreadId()) +
                         ")");
    };
    for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        test::TTempDir out;
        test::TChildProcess run({TARVIK_ADMIN, "run", dir.Path(), "--table", "estoque_minimo", "--quiet", "--json",
                                 "--wait-for-lock", "100"},
                                test::TSpawnOptions{{}, out.File("run.json"), false, false, true, -1});
        std::string session;
        for (int i = 0; i < 1500 && (session = waiting()).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(session, "");
        run.Signal(signal);
        const auto signalled = std::chrono::steady_clock::now();
        const int ended = run.WaitStatus();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
        RecordProperty(signal == SIGTERM ? "sigterm_seconds" : "sigint_seconds", std::to_string(seconds));
        // The holder keeps its lock for the whole test: only the stop can have ended the wait.
        EXPECT_LT(seconds, 10);
        EXPECT_EQ(WIFEXITED(ended) ? WEXITSTATUS(ended) : -1, status);
        const std::string document = test::ReadWholeFile(out.File("run.json"));
        test::KeepDocument(document);
        const json report = json::parse(document);
        EXPECT_EQ(report["result"], "interrupted");
        EXPECT_EQ(report["details"]["inserted"], 0);
        EXPECT_EQ(report["error"], nullptr);
        EXPECT_EQ(Holder(), std::to_string(other.ThreadId()));
        EXPECT_EQ(waiting(), "");
        // Its session ends with the program (the server may take a moment to see it go).
        const auto sessionLives = [&] {
            return db.Scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE id = " + session) != "0";
        };
        for (int i = 0; i < 250 && sessionLives(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(sessionLives());
    }
    other.Exec("DO RELEASE_LOCK('" + LockName() + "')");
    EXPECT_EQ(Holder(), "");
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM estoque_minimo WHERE lojas_leram = 'C'"), "0");
}

// A wait for the lock longer than the link's read timeout, on a link that was opened before the
// run began (as --if-missing's count opens it): the wait runs its course, and the run fills the
// table once the lock is given back. The timeouts are scaled down from 300 s and 900 s.
TEST_F(RunForProgramsTest, AWaitForTheLockOutlastsTheReadTimeoutOfALinkOpenedBefore) {
    test::TAdminConnection other;
    ASSERT_EQ(other.Scalar("SELECT GET_LOCK('" + LockName() + "', 0)"), "1");
    TRunComponents components;
    test::PointAt(components, test::TestServer(), db.Name());
    components.Conexao().SetReadTimeout(2);
    components.SetLockWait(30);
    components.Conexao().SetMultiStatements(true);
    components.Transacao().Connect();
    std::thread giveBack([&other, name = LockName()] {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        other.Exec("DO RELEASE_LOCK('" + name + "')");
    });
    test::TQuietView view;
    const TBranchIdentity branch{[] { return 3; }, [] { return std::string("C"); }};
    EXPECT_NO_THROW(components.RunInFlights(view, "estoque_minimo", TFlightLimits{200, 0}, branch));
    giveBack.join();
    EXPECT_EQ(view.posted, 3);
}

// With nothing missing, one statement and nothing else; with something missing, the run.
TEST_F(RunForProgramsTest, IfMissingCountsFirstAndEndsWhenNothingIsMissing) {
    Init();
    const TAdminResult filled = Run({"--if-missing"});
    ASSERT_EQ(filled.status, 0) << filled.err;
    EXPECT_EQ(json::parse(filled.out)["details"]["inserted"], 3);

    const TAdminResult again = Admin({"run", dir.Path(), "--table", "estoque_minimo", "--if-missing"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "nothing missing in estoque_minimo: each of the 6 products has its row\n");
    const std::vector<std::string> sent = db.Statements(db.OtherSessions().back());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("SELECT CONCAT_WS(' ', faltantes, produtos) FROM (SELECT COUNT(*)", 0), 0u) << sent[0];

    const json report = json::parse(Run({"--if-missing"}).out);
    EXPECT_EQ(report["result"], "done");
    EXPECT_EQ(report["details"]["counted_only"], true);
    EXPECT_EQ(report["details"]["products"], 6);
    EXPECT_EQ(report["details"]["inserted"], 0);
}

// node_exporter's textfile collector reads the run's figures: one gauge each, for the table and
// branch, the status the run ended with; a busy run's figures say so.
TEST_F(RunForProgramsTest, TheMetricsFileHoldsTheLastRunsFigures) {
    Init();
    const std::string metrics = dir.File("tarvik-estoque_minimo.prom");
    const TAdminResult done = Run({"--metrics", metrics});
    ASSERT_EQ(done.status, 0) << done.err;
    const std::string text = test::ReadWholeFile(metrics);
    const std::string labels = "{table=\"estoque_minimo\",branch=\"3\"} ";
    for (const std::string& line : {"tarvik_run_last_rows_inserted" + labels + "3\n",
                                    "tarvik_run_last_rows_unknown" + labels + "0\n",
                                    "tarvik_run_last_exit_status" + labels + "0\n",
                                    std::string("# TYPE tarvik_run_last_end_timestamp_seconds gauge\n")})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    const auto value = [&text, &labels](const std::string& name) {
        const size_t at = text.find(name + labels);
        return at == std::string::npos ? -1.0 : std::stod(text.substr(at + name.size() + labels.size()));
    };
    const double started = value("tarvik_run_last_start_timestamp_seconds");
    const double ended = value("tarvik_run_last_end_timestamp_seconds");
    EXPECT_GT(started, 1.7e9);
    EXPECT_GE(ended, started);
    EXPECT_NEAR(value("tarvik_run_last_duration_seconds"), ended - started, 0.002);
    EXPECT_EQ(test::FileMode(metrics), 0644) << "node_exporter reads it as a user of its own";

    test::TAdminConnection other;
    ASSERT_EQ(other.Scalar("SELECT GET_LOCK('" + LockName() + "', 0)"), "1");
    EXPECT_EQ(Run({"--metrics", metrics}).status, 75);
    EXPECT_NE(test::ReadWholeFile(metrics).find("tarvik_run_last_exit_status" + labels + "75\n"), std::string::npos);

    const TAdminResult nowhere = Run({"--metrics", dir.File("no-such-folder/x.prom")});
    EXPECT_EQ(nowhere.status, 75) << "a busy run stays busy";
    other.Exec("DO RELEASE_LOCK('" + LockName() + "')");
    const TAdminResult unwritten = Run({"--metrics", dir.File("no-such-folder/x.prom")});
    EXPECT_EQ(unwritten.status, 2);
    EXPECT_NE(unwritten.err.find("x.prom was not written"), std::string::npos) << unwritten.err;
}

TEST_F(RunForProgramsTest, TheRecordIsTheDocumentWrittenWhole) {
    Init();
    const TAdminResult r = Run({"--record", dir.File("last-run.json")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadWholeFile(dir.File("last-run.json")), r.out);
    EXPECT_EQ(test::FileMode(dir.File("last-run.json")), 0600);

    const TAdminResult nowhere = Run({"--record", dir.File("no-such-folder/last-run.json")});
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_NE(nowhere.err.find("last-run.json was not written"), std::string::npos) << nowhere.err;
    EXPECT_EQ(json::parse(nowhere.out)["result"], "done");
}

// SIGTERM (systemd, timeout(1), a playbook's task timeout) stops the run after the flight in
// progress, with a status of its own, the lock given back. The run is held at its first INSERT
// until the signal has come.
TEST_F(RunForProgramsTest, SigtermStopsTheRunAfterTheFlightInProgress) {
    Init();
    db.Exec("DELETE FROM estoque_minimo WHERE lojas_leram = 'y'");  // product 4's second row, for the gate's key
    test::TTempDir out;
    auto gate = std::make_unique<test::TInsertGate>(db);
    test::TChildProcess run({TARVIK_ADMIN, "run", dir.Path(), "--table", "estoque_minimo", "--quiet", "--json",
                             "--flight-size=1"},
                            test::TSpawnOptions{{}, out.File("run.json"), false, false, true, -1});
    // Signalled once its INSERT waits at the gate: the run holds its lock well before that, and a
    // signal that came before the first flight would rightly stop it with nothing inserted.
    const auto insertWaits = [this] {
        return db.Scalar("SELECT COUNT(*) FROM information_schema.processlist WHERE db = DATABASE() AND"
                         " info LIKE 'INSERT INTO estoque_minimo%' AND id <> CONNECTION_ID()") != "0";
    };
    for (int i = 0; i < 1500 && !insertWaits(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(insertWaits());
    ASSERT_NE(Holder(), "");
    run.Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gate.reset();
    const int status = run.WaitStatus();
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 143);
    const std::string document = test::ReadWholeFile(out.File("run.json"));
    test::KeepDocument(document);
    const json report = json::parse(document);
    EXPECT_EQ(report["result"], "interrupted");
    EXPECT_EQ(report["details"]["inserted"], 1) << report.dump();
    EXPECT_EQ(Holder(), "");
    EXPECT_EQ(db.Scalar("SELECT GROUP_CONCAT(produto_id) FROM estoque_minimo WHERE lojas_leram = 'C'"), "1");
}

}  // namespace
}  // namespace tarvik
