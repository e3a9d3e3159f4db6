// The server's side of a whole run, read from bytes and played to the real client library, data
// layer and run exactly as fuzz_server_answers plays its inputs (tests/support/ServerSide.h): the
// fuzz target's seeds make whole runs, and the answers that broke a run replay here.
#include "tests/support/ServerSide.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tarvik::test {
namespace {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// mode, products, the mask of those present, greeting flags
std::string Header(bool inFlights, unsigned flightProducts, unsigned products, unsigned presentMask) {
    return {static_cast<char>((inFlights ? 1 : 0) | ((flightProducts - 1) << 1)), static_cast<char>(products),
            static_cast<char>(presentMask), '\0'};
}

TServerSidePlayer& Player() {
    static TServerSidePlayer player;
    return player;
}

TEST(ServerAnswersTest, EverySeedOfTheFuzzTargetMakesAWholeRun) {
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TARVIK_SERVER_ANSWERS_SEEDS)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++seeds;
        const std::string bytes = ReadBytes(entry.path());
        const TServerSide side = ReadServerSide(bytes);
        int missing = 0;
        for (unsigned p = 1; p <= side.products; ++p) missing += (side.presentMask >> (p - 1)) & 1 ? 0 : 1;
        const TPlayedRun run = PlayRun(Player(), bytes);
        EXPECT_TRUE(run.finished) << run.error;
        EXPECT_EQ(run.broken, "");
        EXPECT_GT(missing, 0);
        EXPECT_EQ(run.rowsPosted, missing);
        EXPECT_EQ(run.tally.insertsStored, static_cast<uint64_t>(missing));
        ASSERT_FALSE(run.tally.received.empty());
        EXPECT_EQ(run.tally.received.back().rfind("SELECT RELEASE_LOCK(", 0), 0u);
    }
    EXPECT_GT(seeds, 0u) << "no seeds in " << TARVIK_SERVER_ANSWERS_SEEDS;
}

// Answers a fault replaces one answer of a clean run with: the run stops, counts only the rows the
// server reported stored before it, and breaks no promise.
TEST(ServerAnswersTest, AFaultyAnswerStopsTheRunCountingOnlyTheRowsReportedStored) {
    const struct {
        const char* name;
        bool inFlights;
        bool lastInsert;     // the answer to the run's last INSERT, else to its first
        size_t after;        // or to the statement this many after it
        std::string answer;  // in the bytes' form
        const char* error;   // how the run's error begins
        int posted;
    } cases[] = {
        // Found by the fuzz target: the last flight goes as a text of INSERTs alone, and once every
        // one was answered the link failed on the answer announced after them (SIGSEGV before).
        // Its last statement is the COMMIT after them.
        {"flights: the last OK announces one more, then the link closes", true, true, 1,
         std::string("\x04\x0a\x00", 3), "QInclui (produto_id 5): ", 2},
        {"flights: an INSERT answered with two rows changed", true, false, 0, std::string("\x01\x02\x00\x00", 4),
         "QInclui (produto_id 1): an INSERT of one row was answered with 2 rows changed", 0},
        {"flights: an INSERT refused", true, false, 0, std::string("\x02\x26\x04\x01", 4),
         "QInclui (produto_id 1): Duplicate entry '1-3' for key 'PRIMARY'", 0},
        // The last flight's two INSERTs go in one transaction: without the second one's answer,
        // its COMMIT was never answered either, and neither row counts.
        {"flights: the link closes instead of the last answer", true, true, 0, std::string("\x06", 1),
         "QInclui (produto_id 5): ", 2},
        {"one at a time: an INSERT refused", false, true, 0, std::string("\x02\x26\x04\x01", 4),
         "QInclui: Duplicate entry '1-3' for key 'PRIMARY'", 3},
        {"one at a time: the link closes instead of the last answer", false, true, 0, std::string("\x06", 1),
         "QInclui: ", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Products 1 to 6, of which 2 and 4 have their row: flights of two.
        const std::string header = Header(c.inFlights, 2, 6, 0x0a);
        const TPlayedRun clean = PlayRun(Player(), header);
        ASSERT_TRUE(clean.finished) << clean.error;
        const std::vector<std::string>& statements = clean.tally.received;
        size_t at = statements.size();
        for (size_t i = 0; i < statements.size(); ++i)
            if (statements[i].rfind("INSERT ", 0) == 0 && (c.lastInsert || at == statements.size())) at = i;
        ASSERT_LT(at, statements.size());

        const TPlayedRun run = PlayRun(Player(), header + std::string(at + c.after, '\0') + c.answer);
        EXPECT_FALSE(run.finished);
        EXPECT_EQ(run.error.rfind(c.error, 0), 0u) << run.error;
        EXPECT_EQ(run.rowsPosted, c.posted);
        EXPECT_EQ(run.broken, "");
    }
}

// What fuzz_server_answers found, as it found it. Flights of one product: the second text (the
// INSERT of product 1 and the probe of product 2) is answered in full, its last answer announcing
// one more with every status bit set, and the link closes. The run read past the flight's
// products (heap-buffer-overflow under AddressSanitizer); it stops naming the text's first
// product, without counting the INSERT the server answered before it went on past the text.
TEST(ServerAnswersTest, AFlightAnsweredPastItsLastProbeStopsTheRunAtItsFirstProduct) {
    const std::string found("\x01\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x04\xff\xff\xf8"
                            "\x00\x01\x00\x00\x05\x00\x00\xff\x6c\x61\x74\x69\x6e\x32\xff\x6e\x32\xff\x00\x00"
                            "\x00\x00\x01\x00",
                            44);
    const TPlayedRun run = PlayRun(Player(), found);
    EXPECT_FALSE(run.finished);
    EXPECT_EQ(run.error.rfind("QInclui (produto_id 1): ", 0), 0u) << run.error;
    EXPECT_EQ(run.rowsPosted, 0);
    EXPECT_EQ(run.tally.insertsStored, 1u);
    EXPECT_EQ(run.broken, "");
}

}  // namespace
}  // namespace tarvik::test
