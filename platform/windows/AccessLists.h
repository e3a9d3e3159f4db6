#pragma once
// The security descriptors the settings files and the nightly task's folder get, written as
// SDDL (Windows' own text for them) and read back through the system's parser, so that what
// they say can be checked without a file: Wine keeps no ACL on a file (it keeps the Unix mode
// that comes nearest), and Windows alone enforces them. Only platform/windows/ uses these.

#include <string>
#include <vector>

namespace tarvik::system {

// The settings file's DACL, protected (nothing inherited): full control for Administrators
// and SYSTEM, read for `readerSid` and `ownerSid` ("" for none); each account once.
std::string SettingsFileDacl(const std::string& ownerSid, const std::string& readerSid);
// The same, read for each of `readerSids` ("" entries left out) and `ownerSid`.
std::string SettingsFileDacl(const std::string& ownerSid, const std::vector<std::string>& readerSids);

// The nightly task's folder: owned by Administrators, its DACL protected and handed down to
// what is made in it: full control for Administrators and SYSTEM, read for Users, read and
// write (make, replace, remove) for each of `writerSids`.
std::string TaskFolderSecurity(const std::vector<std::string>& writerSids);

// The broad groups (Everyone, Users, Authenticated Users, Interactive, Guests, Anonymous
// Logon) that the DACL of the descriptor `sddl` lets read a file's contents, in that order; a
// descriptor without a DACL lets Everyone. Empty when `sddl` says nothing readable.
std::vector<std::string> BroadReadersIn(const std::string& sddl);

// Whether the DACL of the descriptor `sddl` lets one of `sids` (SIDs as text) read a file's
// contents by an entry naming it (the first entry that speaks of reading decides); a
// descriptor without a DACL lets everyone. Membership of any other group is not known here.
bool LetsRead(const std::string& sddl, const std::vector<std::string>& sids);

// The owner and DACL of the file or folder `path`, as SDDL; "" when it cannot be read.
std::string SecurityOf(const std::string& path);

// Gives `path` the DACL of `sddl`, protected, and its owner when `sddl` names one. Returns
// ERROR_SUCCESS or the system's error.
unsigned long ApplySecurity(const std::string& path, const std::string& sddl);

}  // namespace tarvik::system
