#pragma once
// How a subcommand ends: its exit status says one thing each, and the message of a usage error
// names the option at fault. kExitStatuses is the one list of them: `--help` prints it, and the
// man page and docs/administering.md are checked against it by the tests.

#include <string>
#include <vector>

#include "platform/Errors.h"

namespace tarvik::admin {

enum TExitStatus : int {
    kExitDone = 0,
    kExitWrong = 1,        // the thing checked is wrong, or the run stopped with an error
    kExitCannotCheck = 2,  // the command could not do its job: settings, files, the check itself
    kExitChanged = 3,      // init --if-changed: something differed, and the files were written
    kExitUsage = 64,       // an unknown option, a missing argument, a value no option takes (EX_USAGE)
    kExitRunInProgress = 75,  // run: another run for the branch and table holds the run lock (EX_TEMPFAIL)
    kExitInterrupted = 130,   // run: stopped by Ctrl-C after the product or flight in progress
    kExitTerminated = 143,    // run: stopped by SIGTERM (or the console closed) the same way
};

struct TExitStatusText {
    int status;
    const char* meaning;  // one line, for --help, the man page and the guide
};

// Every status tarvik-admin ends with, in order.
const std::vector<TExitStatusText>& ExitStatuses();

// Bad usage: an option, an argument or standard input that no command takes. Exit status 64.
// Its text may hold several faults, one a line.
class EUsage : public Exception {
    using Exception::Exception;
};

// The command could not do its job for a reason of the machine it runs on rather than of its
// arguments: a settings folder that does not exist, a file that cannot be written. Exit status 2,
// kind "settings".
class ECannotDo : public Exception {
    using Exception::Exception;
};

}  // namespace tarvik::admin
