/*
 * Pairs each exit status with its one-line meaning, built once on first use and listed in
 * ascending order of status, from 0 to 143.
 */
#include "tools/admin/ExitStatus.h"

#include "tools/admin/Messages.h"

namespace tarvik::admin {

const std::vector<TExitStatusText>& ExitStatuses() {
    using namespace admin_messages;
    static const std::vector<TExitStatusText> statuses = {
        {kExitDone, kStatusDone},
        {kExitWrong, kStatusWrong},
        {kExitCannotCheck, kStatusCannotDo},
        {kExitChanged, kStatusChanged},
        {kExitUsage, kStatusUsage},
        {kExitRunInProgress, kStatusRunInProgress},
        {kExitInterrupted, kStatusInterrupted},
        {kExitTerminated, kStatusTerminated},
    };
    return statuses;
}

}  // namespace tarvik::admin
