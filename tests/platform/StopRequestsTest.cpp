// Stop requests (SIGINT, SIGTERM) reaching a command that is blocked where no flag is looked at:
// the interrupt runs on a thread of its own, once, and never after its guard is gone.
#include "platform/StopRequests.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tarvik {
namespace {

TEST(StopRequestsTest, ARequestRunsTheInterruptOnceOnAThreadOfItsOwn) {
    for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        SCOPED_TRACE(signal);
        TStopRequests stops;
        std::promise<std::thread::id> ran;
        std::atomic<int> calls{0};
        {
            const TStopInterrupt interrupt(stops, [&] {
                if (++calls == 1) ran.set_value(std::this_thread::get_id());
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_EQ(calls, 0);
            ASSERT_EQ(::raise(signal), 0);
            std::future<std::thread::id> on = ran.get_future();
            ASSERT_EQ(on.wait_for(std::chrono::seconds(5)), std::future_status::ready);
            EXPECT_NE(on.get(), std::this_thread::get_id());
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(stops.Requested());
        EXPECT_EQ(stops.ExitStatus(), status);
    }
}

// A request that came before the guard: the interrupt runs at once. A guard that ends before any
// request: it never runs, and the next TStopRequests starts with none.
TEST(StopRequestsTest, TheGuardSeesAnEarlierRequestAndNothingOutlivesIt) {
    {
        TStopRequests stops;
        ASSERT_EQ(::raise(SIGTERM), 0);
        std::promise<void> ran;
        const TStopInterrupt interrupt(stops, [&] { ran.set_value(); });
        EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    }
    TStopRequests stops;
    EXPECT_FALSE(stops.Requested());
    std::atomic<int> calls{0};
    { const TStopInterrupt interrupt(stops, [&] { ++calls; }); }
    ASSERT_EQ(::raise(SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(stops.Requested());
}

}  // namespace
}  // namespace tarvik
