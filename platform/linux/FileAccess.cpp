#include "platform/FileAccess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarvik {

namespace {

constexpr const char* kEveryUser = "every user";

// The mode a settings file gets: its owner's alone, or its group's to read too.
mode_t SettingsMode(const TSettingsFileAccess& access) {
    return access.reader.empty() ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP);
}

// The one text a file's access is compared by: "uid:gid mode".
std::string StateText(unsigned long uid, unsigned long gid, unsigned mode) {
    char text[64];
    std::snprintf(text, sizeof text, "%lu:%lu %04o", uid, gid, mode & 07777);
    return text;
}

gid_t ReaderGroup(const std::string& reader) {
    const group* entry = ::getgrnam(reader.c_str());
    if (!entry) throw EFileAccessError("no group '" + reader + "' on this machine");
    return entry->gr_gid;
}

}  // namespace

void RequireReader(const TSettingsFileAccess& access) {
    if (!access.reader.empty()) ReaderGroup(access.reader);
}

void ApplySettingsFileAccess(const std::string& path, const TSettingsFileAccess& access) {
    const gid_t group = access.reader.empty() ? static_cast<gid_t>(-1) : ReaderGroup(access.reader);
    // The file itself, never what a link of that name leads to.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw EFileAccessError(std::strerror(errno));
    int error = 0;
    if (!access.reader.empty() && ::fchown(fd, static_cast<uid_t>(-1), group) != 0) error = errno;
    if (error == 0 && ::fchmod(fd, SettingsMode(access)) != 0) error = errno;
    ::close(fd);
    if (error != 0) throw EFileAccessError(std::strerror(error));
}

std::string SettingsFileAccessState(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::string();
    return StateText(info.st_uid, info.st_gid, info.st_mode);
}

std::string SettingsFileAccessAsked(const std::string& directory, const std::optional<TFileOwner>& owner,
                                    const TSettingsFileAccess& access) {
    unsigned long uid = owner ? owner->uid : ::geteuid();
    unsigned long gid = owner ? owner->gid : ::getegid();
    // A folder with its set-group-id bit hands its group to what is made in it.
    struct stat folder {};
    if (!owner && ::stat(directory.c_str(), &folder) == 0 && (folder.st_mode & S_ISGID)) gid = folder.st_gid;
    if (!access.reader.empty()) gid = ReaderGroup(access.reader);
    return StateText(uid, gid, SettingsMode(access));
}

std::vector<std::string> BroadReaders(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    if (info.st_mode & S_IROTH) return {kEveryUser};
    return {};
}

}  // namespace tarvik
