/*
 * Builds the JSON envelope that each subcommand prints. Times become UTC text with milliseconds,
 * and the machine name is looked up once and cached. DocumentJson sets every key, putting null
 * where a value is absent, and ends an unfinished document at the moment it is written.
 */
#include "tools/admin/Document.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/SystemServices.h"

namespace tarvik::admin {

void to_json(nlohmann::json& json, const TDocumentError& e) {
    json = {{"kind", e.kind},
            {"number", e.number ? nlohmann::json(*e.number) : nlohmann::json()},
            {"sqlstate", e.sqlState ? nlohmann::json(*e.sqlState) : nlohmann::json()},
            {"message", e.message},
            {"product", e.product ? nlohmann::json(*e.product) : nlohmann::json()}};
}

std::string UtcText(TWallClock::time_point time) {
    using namespace std::chrono;
    const std::time_t seconds = TWallClock::to_time_t(time);
    // The whole seconds come from to_time_t and the leftover milliseconds from this remainder. For
    // example, 1500 ms past the epoch gives second 1 and ".500".
    const auto millis = duration_cast<milliseconds>(time.time_since_epoch()).count() % 1000;
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[64];
    // std::tm counts years from 1900 and months from 0, hence the two additions.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

std::string HostName() {
    // The lambda runs only on the first call. A failed lookup caches "" and is never retried.
    static const std::string name = [] {
        try {
            return system::LocalHostName();
        } catch (const std::exception&) {
            return std::string();
        }
    }();
    return name;
}

nlohmann::json DocumentJson(const TDocument& d, int exitStatus) {
    using nlohmann::json;
    json document = json::object();
    document["format"] = kDocumentFormat;
    document["command"] = d.command.empty() ? json() : json(d.command);
    document["version"] = TARVIK_VERSION;
    document["host"] = TJsonText::FromMessage(HostName());
    document["started_at"] = UtcText(d.startedAt);
    document["ended_at"] = UtcText(d.endedAt ? *d.endedAt : TWallClock::now());
    document["table"] = d.table ? json(TJsonText::FromLink(*d.table)) : json();
    document["branch"] = d.branch ? json(*d.branch) : json();
    document["result"] = d.result;
    document["exit_status"] = exitStatus;
    document["error"] = d.error ? json(*d.error) : json();
    document["details"] = d.details;
    return document;
}

}  // namespace tarvik::admin
