#include "db/StallWatch.h"

#include <mysql.h>

#include <algorithm>
#include <string>

#include "client/ClientHandles.h"
#include "client/Session.h"
#include "platform/Conversions.h"

namespace tarvik {
namespace {

using Clock = std::chrono::steady_clock;

// How long the check session may take to connect and to be answered.
constexpr unsigned kCheckSeconds = 5;

}  // namespace

TStallWatch::TStallWatch(const TDbLink& link, std::chrono::seconds quiet)
    : parameters_(link.parameters), quiet_(std::max(quiet, std::chrono::seconds(1))), interrupt_(link),
      lastAnswer_(Clock::now()) {
    if (st_mysql* handle = link.Handle()) sessionId_ = mysql_thread_id(handle);
    if (sessionId_ != 0) thread_ = std::thread([this] { Watch(); });
}

TStallWatch::~TStallWatch() { Finished(); }

void TStallWatch::Answered() {
    const std::lock_guard<std::mutex> lock(mutex_);
    lastAnswer_ = Clock::now();
    ++answers_;
}

void TStallWatch::Finished() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    interrupt_.Returned();
}

std::optional<unsigned> TStallWatch::Stalled() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return stalled_;
}

void TStallWatch::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Until `quiet` has passed without an answer.
        const auto due = [this] { return lastAnswer_ + quiet_; };
        while (!finished_ && Clock::now() < due()) changed_.wait_until(lock, due());
        if (finished_) return;
        const uint64_t answers = answers_;
        lock.unlock();
        const std::optional<unsigned> idle = IdleSeconds();
        lock.lock();
        if (finished_) return;
        if (idle && std::chrono::seconds(*idle) >= quiet_ && answers == answers_) {
            stalled_ = idle;
            break;
        }
        // Still working, or answered meanwhile: asked again once the quiet time has passed anew.
        if (answers == answers_) lastAnswer_ = Clock::now();
    }
    lock.unlock();
    // The link's thread still waits for this very answer; it fails as a lost link at once.
    interrupt_.Interrupt();
}

std::optional<unsigned> TStallWatch::IdleSeconds() {
    try {
        const TConnectionHandle check = OpenSession(SideSessionParametersOf(parameters_, kCheckSeconds));
        if (!check) return std::nullopt;
        const std::string question =
            "SELECT COMMAND, TIME FROM information_schema.PROCESSLIST WHERE ID = " + std::to_string(sessionId_);
        if (mysql_query(check.get(), question.c_str()) != 0) return std::nullopt;
        const TResultHandle result(mysql_store_result(check.get()));
        if (!result || mysql_num_fields(result.get()) != 2) return std::nullopt;
        const MYSQL_ROW row = mysql_fetch_row(result.get());
        if (!row || !row[0] || !row[1] || std::string(row[0]) != "Sleep") return std::nullopt;
        int32_t seconds = 0;
        if (!TryStrToInt(row[1], seconds) || seconds < 0) return std::nullopt;
        return static_cast<unsigned>(seconds);
    } catch (const std::exception&) {
        // Not known: the link's read timeout still ends the wait.
        return std::nullopt;
    }
}

}  // namespace tarvik
