#pragma once
// Who may read a settings file. The main file holds the password in a cipher whose key is in
// every copy of the program: whoever reads the file has the password. So the files are kept
// readable only by the system's administrators, the file's owner and the one account (Linux:
// group) that runs the nightly run. One implementation per system (linux/FileAccess.cpp,
// windows/FileAccess.cpp).
//
//   Linux    mode 0600, or 0640 with the file's group set to `reader` (a group name); root
//            reads whatever the mode.
//   Windows  a protected DACL (nothing inherited from the folder): full control for
//            Administrators and SYSTEM, read for `reader` and `windowUser` (account names or
//            SIDs) and for the file's owner when `ownerReads`.

#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Files.h"

namespace tarvik {

// A reader that cannot be looked up, or access that cannot be set; the text says why.
class EFileAccessError : public Exception {
    using Exception::Exception;
};

struct TSettingsFileAccess {
    std::string reader;      // "" for none: the owner (and the administrators) alone
    bool ownerReads = true;  // Windows: the file's owner keeps read access
    // Windows: the account that runs the window, when it is not the files' owner (an elevated
    // administrator's files belong to Administrators). On Linux the files are given to it.
    std::string windowUser;
};

// Throws EFileAccessError when `access.reader` names no group (Linux) or account (Windows),
// or `access.windowUser` no account (Windows).
void RequireReader(const TSettingsFileAccess& access);

// Sets `access` on the existing file `path`. Throws EFileAccessError with the system's reason.
void ApplySettingsFileAccess(const std::string& path, const TSettingsFileAccess& access);

// What the file allows now, as one comparable text (Linux: "owner:group mode", Windows: the
// DACL in SDDL, owner first); "" when the file does not exist or cannot be examined. Two
// states that differ mean a different owner, group, mode or ACL.
std::string SettingsFileAccessState(const std::string& path);

#ifndef _WIN32
// The state (as SettingsFileAccessState gives it) a settings file that this process writes in
// `directory`, gives to `owner` when one is named and gives `access`, will have: told without
// writing anything. (On Windows the owner and the ACL a new file gets are the system's to
// tell: tarvik-admin writes a file and reads it back.)
std::string SettingsFileAccessAsked(const std::string& directory, const std::optional<TFileOwner>& owner,
                                    const TSettingsFileAccess& access);
#endif

// The readers of `path` beyond the administrators, the owner and the account or group that
// runs the nightly run: on Linux "every user" when the mode lets others read; on Windows
// each broad group (Everyone, Users, Authenticated Users, Interactive, Guests, Anonymous Logon)
// the DACL lets read the contents, by its English name. Empty when there is none or the file
// cannot be examined.
std::vector<std::string> BroadReaders(const std::string& path);

}  // namespace tarvik
