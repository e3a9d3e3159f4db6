// Loading the server identification record through connection.conf and the identification
// connection, against the test server.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "identification/UConnectionInfoClass.h"
#include "identification/UDao.h"
#include "identification/UIdentificacaoServidorClass.h"
#include "platform/Errors.h"
#include "tests/identification/IdentificationSupport.h"
#include "tests/support/ConnectionConf.h"
#include "tests/support/TestServer.h"
#include "tests/support/ThrowsExactly.h"

namespace tarvik {
namespace {

using test::ThrowsExactly;

const std::string kHeading = "Falha ao carregar dados de identifica\xE7\xE3o do servidor.\r\nMotivo: ";
const std::string kNoRow = "N\xE3o foi poss\xEDvel encontrar a identifica\xE7\xE3o do servidor.";

// The statement as the server must receive it, byte for byte.
const std::string kSelect =
    "select \r\n  filial_id \r\n  ,cnpj_servidor \r\n  ,tipo_servidor \r\n  ,data_identificacao \r\n"
    "  ,hash_identificacao\r\nfrom \r\n  identificacao_servidor \r\n";

// The server drops the blanks and line ends that close a statement before it logs it, so the
// log shows the text without them; every other byte is as sent.
const std::string kSelectAsLogged = "Query\t" + kSelect.substr(0, kSelect.find_last_not_of(" \r\n") + 1);

const char* kCreateTable =
    "CREATE TABLE identificacao_servidor (filial_id INT, cnpj_servidor VARCHAR(20), tipo_servidor VARCHAR(10), "
    "data_identificacao DATETIME, hash_identificacao VARCHAR(64)) CHARACTER SET latin1";

class IdentificacaoServidorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both singletons are released first, so each test starts with no cached record and no
        // open identification connection, whatever the previous test left behind.
        ReleaseIdentificacaoServidor();
        ReleaseConnectionInfo();
        // Empties the session's sql_mode so that strict checks are off, letting inserts such as
        // the ZeroDate case's '0000-00-00 00:00:00' be stored as written.
        db.Exec("SET SESSION sql_mode = ''");
        // Points connection.conf at the loopback test server and this test's scratch database;
        // tests that need another host or database overwrite it before the first load.
        WriteConf("127.0.0.1");
    }
    void TearDown() override {
        ReleaseIdentificacaoServidor();
        ReleaseConnectionInfo();
    }
    void WriteConf(const std::string& host) {
        confDir.Write("connection.conf", test::ConnectionConfFor(host, db.Name()));
    }
    // Filters the server's general log by the identification connection's thread id, so statements
    // the test runs through db never appear in the result.
    std::vector<std::string> IdentificationSessionLog() {
        return db.GeneralLog(GetConnectionInfo().GetConnection().ThreadId());
    }
    std::string ConnectRow() const { return "Connect\troot@127.0.0.1 on " + db.Name() + " using TCP/IP"; }

    test::TScratchDatabase db;
    test::TTempDir confDir;
    // Declared after confDir because members are built in declaration order, and confDir.Path()
    // must exist before the executable directory is redirected there.
    test::TScopedExecutableDirectory executableDir{confDir.Path()};
};

TEST_F(IdentificacaoServidorTest, LoadsTheRowOnceAndTheServerSeesOnlyTheConnectAndTheSelect) {
    db.Exec(kCreateTable);
    db.Exec("INSERT INTO identificacao_servidor VALUES (7, '12345678000199', 'M', '2024-02-29 18:00:00', X'68E3')");
    const TIdentificacaoServidor& record = GetIdentificacaoServidor();
    EXPECT_EQ(record.GetFilialServidor(), 7);
    EXPECT_EQ(record.GetCnpjServidor(), "12345678000199");
    EXPECT_EQ(record.GetTipoServidor(), "M");
    // The date comes back as a day count. The whole part counts days, and 18:00 adds the .75,
    // three quarters of a day.
    EXPECT_DOUBLE_EQ(record.GetDataIdentificacao(), 45351.75);
    // X'68E3' inserts the two raw bytes, and the getter returns them unchanged in a latin1 column.
    EXPECT_EQ(record.GetHashIdentificacao(), "h\xE3");
    EXPECT_EQ(TIdentificacaoServidor::SelectIdentificacaoSQL(), kSelect);

    // Only the Connect row and one SELECT may reach the server for the first load.
    EXPECT_EQ(IdentificationSessionLog(), (std::vector<std::string>{ConnectRow(), kSelectAsLogged}));
    // The second call must return the same object and send nothing, so the log below is unchanged
    // and no further session appears.
    EXPECT_EQ(&GetIdentificacaoServidor(), &record);
    EXPECT_EQ(GetIdentificacaoServidor().GetFilialServidor(), 7);
    EXPECT_EQ(IdentificationSessionLog(), (std::vector<std::string>{ConnectRow(), kSelectAsLogged}));
    EXPECT_EQ(db.OtherSessions().size(), 1u);
}

// One row shape per case: values is the tuple appended to the INSERT, and filial and date are what
// the getters must return for it.
struct TRowCase {
    const char* name;
    std::string values;
    int32_t filial;
    double date;
};

// gtest prints a failing parameter with this, showing the case name instead of raw bytes.
void PrintTo(const TRowCase& c, std::ostream* out) { *out << c.name; }

class IdentificacaoServidorRow : public IdentificacaoServidorTest,
                                 public ::testing::WithParamInterface<TRowCase> {};

TEST_P(IdentificacaoServidorRow, LoadsWithZeroForNullAndZeroDates) {
    db.Exec(kCreateTable);
    db.Exec("INSERT INTO identificacao_servidor VALUES " + GetParam().values);
    const TIdentificacaoServidor& record = GetIdentificacaoServidor();
    EXPECT_EQ(record.GetFilialServidor(), GetParam().filial);
    // Exact equality is used because every expected date here is a whole number of days.
    EXPECT_EQ(record.GetDataIdentificacao(), GetParam().date);
}

// A NULL filial reads as 0, and a NULL or all-zero date reads as 0.0. The NullFilial case's
// 2000-01-01 gives 36526.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentificacaoServidorRow,
    ::testing::Values(TRowCase{"NullFilial", "(NULL, 'c', 't', '2000-01-01', 'h')", 0, 36526.0},
                      TRowCase{"NullDate", "(3, 'c', 't', NULL, 'h')", 3, 0.0},
                      TRowCase{"ZeroDate", "(4, 'c', 't', '0000-00-00 00:00:00', 'h')", 4, 0.0},
                      TRowCase{"AllNull", "(NULL, NULL, NULL, NULL, NULL)", 0, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct TFailureCase {
    const char* name;
    std::vector<std::string> setup;  // statements run before the load
    std::string reason;  // what follows the heading: "@" stands for the database name, "?" for the
                         // server's own text for the statement
};

void PrintTo(const TFailureCase& c, std::ostream* out) { *out << c.name; }

// The search resumes after the inserted name, so an '@' inside the database name is not replaced
// again. For example, "Table '@.x'" with database t1 becomes "Table 't1.x'".
std::string WithDatabase(std::string text, const std::string& database) {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + database.size()))
        text.replace(at, 1, database);
    return text;
}

class IdentificacaoServidorFailure : public IdentificacaoServidorTest,
                                     public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(IdentificacaoServidorFailure, IsReportedUnderTheHeadingAndTheNextCallLoadsAgain) {
    for (const std::string& statement : GetParam().setup) db.Exec(statement);
    // "?" takes the server's own error text for kSelect, so the MissingColumn case needs no column
    // name typed into it.
    const std::string reason = GetParam().reason == "?" ? test::ServerErrorText(db.Name(), kSelect)
                                                        : WithDatabase(GetParam().reason, db.Name());
    const std::string message = kHeading + reason;
    EXPECT_TRUE(ThrowsExactly<EIdentificationError>([] { GetIdentificacaoServidor(); }, message));
    // Nothing half-loaded is kept: the next call runs the statement again on the same session.
    EXPECT_TRUE(ThrowsExactly<EIdentificationError>([] { GetIdentificacaoServidor(); }, message));
    // One Connect and two SELECTs: the connection survives a failed load, while no record is kept
    // between the two calls.
    EXPECT_EQ(IdentificationSessionLog(),
              (std::vector<std::string>{ConnectRow(), kSelectAsLogged, kSelectAsLogged}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdentificacaoServidorFailure,
    ::testing::Values(
        TFailureCase{"NoRow", {kCreateTable}, kNoRow},
        TFailureCase{"MissingTable", {}, "Table '@.identificacao_servidor' doesn't exist"},
        TFailureCase{"MissingColumn",
                     {"CREATE TABLE identificacao_servidor (filial_id INT, cnpj_servidor VARCHAR(20), "
                      "tipo_servidor VARCHAR(10), data_identificacao DATETIME)",
                      "INSERT INTO identificacao_servidor VALUES (5, 'c', 't', NULL)"},
                     "?"},
        TFailureCase{"FilialNotAnInteger",
                     {"CREATE TABLE identificacao_servidor (filial_id VARCHAR(9), cnpj_servidor VARCHAR(20), "
                      "tipo_servidor VARCHAR(10), data_identificacao DATETIME, hash_identificacao VARCHAR(64))",
                      "INSERT INTO identificacao_servidor VALUES ('abc', 'c', 't', NULL, 'h')"},
                     "'abc' is not a valid integer value"},
        TFailureCase{"DateNotADate",
                     {"CREATE TABLE identificacao_servidor (filial_id INT, cnpj_servidor VARCHAR(20), "
                      "tipo_servidor VARCHAR(10), data_identificacao VARCHAR(20), hash_identificacao VARCHAR(64))",
                      "INSERT INTO identificacao_servidor VALUES (6, 'c', 't', 'ontem', 'h')"},
                     "'ontem' is not a valid date and time"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed load caches nothing. Once a row exists, the next call loads it on the same session.
TEST_F(IdentificacaoServidorTest, FailedLoadIsFollowedByAFreshLoad) {
    db.Exec(kCreateTable);
    EXPECT_TRUE(ThrowsExactly<EIdentificationError>([] { GetIdentificacaoServidor(); }, kHeading + kNoRow));
    db.Exec("INSERT INTO identificacao_servidor VALUES (11, 'c', 't', NULL, 'h')");
    EXPECT_EQ(GetIdentificacaoServidor().GetFilialServidor(), 11);
    EXPECT_EQ(IdentificationSessionLog(),
              (std::vector<std::string>{ConnectRow(), kSelectAsLogged, kSelectAsLogged}));
}

TEST_F(IdentificacaoServidorTest, UnreachableServerGivesTheClientsTextUnderTheHeading) {
    // Another loopback address: the test server listens on 127.0.0.1 only, and the port is always 3306.
    WriteConf("127.0.0.2");
    const test::TServerAddress& server = test::TestServer();
    // The expected reason is produced by the client library itself connecting to the same
    // unreachable address and fixed port.
    const std::string clientText =
        test::ClientConnectError("127.0.0.2", TConnectionInfo::kPort, server.user, server.password, db.Name());
    EXPECT_TRUE(ThrowsExactly<EIdentificationError>([] { GetIdentificacaoServidor(); }, kHeading + clientText));
    // A failed open leaves no connection stored, so a later call tries to connect again.
    EXPECT_FALSE(GetConnectionInfo().HasConnection());
}

TEST_F(IdentificacaoServidorTest, ConnectionIsOpenedOnceAndReopenedAfterAFailure) {
    // The database the file names does not exist yet, so the first open fails.
    const std::string late = db.Name() + "_late";
    confDir.Write("connection.conf", test::ConnectionConfFor("127.0.0.1", late));
    TConnectionInfo& info = GetConnectionInfo();
    // Called directly, GetConnection throws a plain Exception with the server's text and no
    // identification heading.
    EXPECT_TRUE(ThrowsExactly<Exception>([&] { info.GetConnection(); }, "Unknown database '" + late + "'"));
    EXPECT_FALSE(info.HasConnection());
    db.Exec("CREATE DATABASE " + late);
    TDaoConnection* first = nullptr;
    // The try keeps any exception from skipping the DROP DATABASE below, which would leave the
    // extra database behind.
    try {
        first = &info.GetConnection();
        // A second GetConnection returns the same object, and the log holds a single Connect for
        // it.
        EXPECT_EQ(&info.GetConnection(), first);
        EXPECT_EQ(db.GeneralLog(first->ThreadId()),
                  std::vector<std::string>{"Connect\troot@127.0.0.1 on " + late + " using TCP/IP"});
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    db.Exec("DROP DATABASE " + late);
}

TEST_F(IdentificacaoServidorTest, ReleasingTheConnectionInfoEndsTheSession) {
    db.Exec(kCreateTable);
    db.Exec("INSERT INTO identificacao_servidor VALUES (1, 'c', 't', NULL, 'h')");
    GetIdentificacaoServidor();
    // The thread id is read before the release, while the connection still exists.
    const std::string thread = std::to_string(GetConnectionInfo().GetConnection().ThreadId());
    const std::string inList = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + thread;
    EXPECT_EQ(db.Scalar(inList), "1");
    ReleaseConnectionInfo();
    // The server notices the closed session on its own time.
    std::string count;
    // Polls the process list every 20 ms, up to 1500 times (about 30 seconds), stopping as soon as
    // the session is gone.
    for (int i = 0; i < 1500 && (count = db.Scalar(inList)) != "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(count, "0");
    // The record stays as loaded.
    EXPECT_EQ(GetIdentificacaoServidor().GetFilialServidor(), 1);
}

}  // namespace
}  // namespace tarvik
