#pragma once
// `tarvik-admin schedule` (Windows): registers the nightly run of a table with DIR's settings
// files as a scheduled task, under an account of its own with the least privilege (LOCAL
// SERVICE unless --user names another), working and keeping its record in
// %ProgramData%\Tarvik; `--remove` takes it away again and `--list` shows the tasks. Asking
// for what is registered already changes nothing, and says so.

#include <optional>
#include <string>

#include "tools/admin/Console.h"
#include "tools/admin/Document.h"

namespace CLI {
class App;
}

namespace tarvik::admin {

struct TScheduleOptions {
    std::string directory;  // needed to register
    std::string table;      // needed to register or remove; --list shows every table without it
    std::string at = "02:30";
    std::optional<std::string> user;  // the task's account; kDefaultTaskAccount otherwise
    bool remove = false;
    bool list = false;
    bool json = false;
};

CLI::App* AddScheduleOptions(CLI::App& app, TScheduleOptions& options);

// Fills `document` (table, result, details) as it goes; prints text unless options.json.
int ScheduleNightlyRun(const TScheduleOptions& options, TConsole& console, TDocument& document);

}  // namespace tarvik::admin
