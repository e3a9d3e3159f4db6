// A flight's INSERTs are one transaction: once its COMMIT is answered they are stored and
// counted, before it they are all stored or none, and a transaction the server rolls back is
// said to be. Against the real server: the rows stored are exactly the rows the run counts.
#include "run/RunComponents.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/run/RunSupport.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/TestServer.h"

namespace tarvik {
namespace {

using namespace std::chrono_literals;

const TBranchIdentity kBranch{[] { return 3; }, [] { return std::string("C"); }};

// Products 1 to `products`, none with its row for branch 3; the rows are kept in `estoque`
// under a primary key, and estoque_minimo is its view.
void MakeBranch(test::TAdminConnection& admin, int products, const std::string& viewCondition) {
    admin.Exec("CREATE TABLE produto (produto_id INT NOT NULL)");
    admin.Exec("INSERT INTO produto SELECT seq FROM seq_1_to_" + std::to_string(products));
    admin.Exec("CREATE TABLE estoque (produto_id INT NOT NULL, filial_id INT NOT NULL,"
               " lojas_leram CHAR(1) NOT NULL, PRIMARY KEY (produto_id, filial_id))");
    admin.Exec("CREATE VIEW estoque_minimo AS SELECT produto_id, filial_id, lojas_leram FROM estoque" +
               (viewCondition.empty() ? std::string() : " WHERE " + viewCondition));
}

struct TRunResult {
    std::string error;
    int posted = 0;
};

TRunResult RunInFlights(const test::TServerAddress& server, const std::string& database, size_t flight,
                        const std::function<void()>& whileRunning = {}) {
    TRunComponents components;
    test::PointAt(components, server, database);
    test::TQuietView view;
    TRunResult result;
    std::thread run([&] {
        try {
            components.RunInFlights(view, "estoque_minimo", TFlightLimits{flight, 0}, kBranch);
        } catch (const std::exception& e) {
            result.error = e.what();
        }
    });
    if (whileRunning) whileRunning();
    run.join();
    result.posted = view.posted;
    return result;
}

// The id of a session of `database` in `state` ("" when none was within 30 s).
std::string SessionIn(test::TAdminConnection& admin, const std::string& database, const std::string& state) {
    for (int i = 0; i < 600; ++i) {
        const std::string id = admin.Scalar("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '" + database +
                                            "' AND STATE = '" + state + "' AND ID <> CONNECTION_ID()");
        if (!id.empty()) return id;
        std::this_thread::sleep_for(50ms);
    }
    return std::string();
}

// The link is cut after the COMMIT was answered, while the probe of the next products runs (the
// view makes it sleep on product 5, whose row is there from the start): the flight's INSERTs are
// stored and counted, and the run names the probe's first product.
TEST(FlightTransactionTest, ALinkCutAfterTheCommitKeepsAndCountsTheFlight) {
    test::TScratchDatabase db;
    MakeBranch(db.Admin(), 6, "SLEEP(IF(produto_id = 5 AND filial_id = 3, 60, 0)) = 0");
    db.Exec("INSERT INTO estoque VALUES (5, 3, 'x')");
    // Flights of three: the probe of 1 to 3, then their INSERTs in one transaction with the
    // probe of 4 to 6.
    const TRunResult run = RunInFlights(test::TestServer(), db.Name(), 3, [&db] {
        const std::string session = SessionIn(db.Admin(), db.Name(), "User sleep");
        ASSERT_NE(session, "");
        db.Exec("KILL CONNECTION " + session);
    });
    EXPECT_EQ(run.error.rfind("QInclui (produto_id 4): Lost connection", 0), 0u) << run.error;
    EXPECT_EQ(db.Scalar("SELECT GROUP_CONCAT(produto_id ORDER BY produto_id) FROM estoque WHERE lojas_leram = 'C'"),
              "1,2,3");
    EXPECT_EQ(run.posted, 3);
}

// The link is cut before the COMMIT (an INSERT of the flight sleeps in a trigger): the server
// rolls the whole flight back, nothing of it is stored or counted, and the run names its first
// product.
TEST(FlightTransactionTest, ALinkCutBeforeTheCommitStoresNoneOfTheFlight) {
    test::TScratchDatabase db;
    MakeBranch(db.Admin(), 6, "");
    db.Exec("CREATE TRIGGER espera AFTER INSERT ON estoque FOR EACH ROW"
            " SET @espera = IF(NEW.produto_id = 5, SLEEP(60), 0)");
    const TRunResult run = RunInFlights(test::TestServer(), db.Name(), 3, [&db] {
        const std::string session = SessionIn(db.Admin(), db.Name(), "User sleep");
        ASSERT_NE(session, "");
        db.Exec("KILL CONNECTION " + session);
    });
    // Flights of three: 1 to 3 are committed in the second text, 4 to 6 in the third.
    EXPECT_EQ(run.error.rfind("QInclui (produto_id 4): Lost connection", 0), 0u) << run.error;
    EXPECT_EQ(db.Scalar("SELECT GROUP_CONCAT(produto_id ORDER BY produto_id) FROM estoque"), "1,2,3");
    EXPECT_EQ(run.posted, 3);
}

// A server that rolls the transaction back on a lock wait timeout (innodb_rollback_on_timeout):
// the INSERT of product 3 waits for a row another session holds, the server gives up and rolls
// back the flight's INSERTs of 1 and 2 with it. The run says so, and counts none of them.
TEST(FlightTransactionTest, AFlightTheServerRollsBackIsSaidAndNothingOfItIsCounted) {
    test::TPrivateServer server({"--innodb-rollback-on-timeout=1", "--innodb-lock-wait-timeout=1"});
    server.Exec("CREATE DATABASE loja");
    test::TAdminConnection admin(server.Address(), "loja");
    MakeBranch(admin, 4, "");
    test::TAdminConnection holder(server.Address(), "loja");
    holder.Exec("START TRANSACTION");
    holder.Exec("INSERT INTO estoque VALUES (3, 3, 'h')");
    const TRunResult run = RunInFlights(server.Address(), "loja", 4);
    holder.Exec("ROLLBACK");
    EXPECT_EQ(run.error,
              "QInclui (produto_id 3): Lock wait timeout exceeded; try restarting transaction; the server rolled back "
              "the flight's transaction, so none of its 2 rows before this product is stored");
    EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM estoque"), "0");
    EXPECT_EQ(run.posted, 0);
}

}  // namespace
}  // namespace tarvik
