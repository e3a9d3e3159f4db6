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

std::string ErrnoText(int error) { return std::strerror(error); }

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
    // The file itself, never what a link of that name leads to.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw EFileAccessError(ErrnoText(errno));
    int error = 0;
    if (!access.reader.empty()) {
        try {
            if (::fchown(fd, static_cast<uid_t>(-1), ReaderGroup(access.reader)) != 0) error = errno;
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    const mode_t mode = access.reader.empty() ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP);
    if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
    ::close(fd);
    if (error != 0) throw EFileAccessError(ErrnoText(error));
}

std::string SettingsFileAccessState(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::string();
    char text[64];
    std::snprintf(text, sizeof text, "%lu:%lu %04o", static_cast<unsigned long>(info.st_uid),
                  static_cast<unsigned long>(info.st_gid), static_cast<unsigned>(info.st_mode & 07777));
    return text;
}

std::string SettingsFileAccessAsked(const std::string& directory, const std::optional<TFileOwner>& owner,
                                    const TSettingsFileAccess& access) {
    unsigned long uid = owner ? owner->uid : ::geteuid();
    unsigned long gid = owner ? owner->gid : ::getegid();
    // A folder with its set-group-id bit hands its group to what is made in it.
    struct stat folder {};
    if (!owner && ::stat(directory.c_str(), &folder) == 0 && (folder.st_mode & S_ISGID)) gid = folder.st_gid;
    if (!access.reader.empty()) gid = ReaderGroup(access.reader);
    char text[64];
    std::snprintf(text, sizeof text, "%lu:%lu %04o", uid, gid, access.reader.empty() ? 0600u : 0640u);
    return text;
}

std::vector<std::string> BroadReaders(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    if (info.st_mode & S_IROTH) return {kEveryUser};
    return {};
}

}  // namespace tarvik
