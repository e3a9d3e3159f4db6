/*
 * Points the process at a settings directory and works on its files. TSettingsDirectory checks
 * that the directory exists, releases the process-wide identification and connection-info state,
 * and sets the executable-directory override to that directory. Its destructor releases the same
 * state again and empties the override. The other helpers check that the settings files can be
 * read, list which files already exist, look up an owner account and write a set of files whole.
 * Each of them turns a lower-level failure into ECannotDo (exit 2) or EUsage (exit 64).
 */
#include "tools/admin/Files.h"

#include "identification/UConnectionInfoClass.h"
#include "identification/UIdentificacaoServidorClass.h"
#include "platform/ExecutablePath.h"
#include "platform/Files.h"
#include "settings/UConfigSistemaQOR.h"
#include "tools/admin/ExitStatus.h"
#include "tools/admin/Messages.h"
#include "tools/admin/Text.h"

namespace tarvik::admin {

namespace {

// Called both on entering and on leaving a settings directory, so neither state outlives the
// directory it was released for.
void ForgetProcessWideState() {
    ReleaseIdentificacaoServidor();
    ReleaseConnectionInfo();
}

std::string WithSlash(const std::string& directory) { return WithDirectorySeparator(directory); }

}  // namespace

void RequireDirectory(const std::string& directory) {
    // An empty name is refused before a separator could be added to it.
    if (directory.empty() || !IsDirectory(WithSlash(directory))) throw ECannotDo(Fill(admin_messages::kNoDirectory, {directory}));
}

TSettingsDirectory::TSettingsDirectory(const std::string& directory) : path_(WithSlash(directory)) {
    RequireDirectory(directory);
    // The state is released before the override changes.
    ForgetProcessWideState();
    SetExecutableDirectoryOverride(path_);
}

TSettingsDirectory::~TSettingsDirectory() {
    ForgetProcessWideState();
    SetExecutableDirectoryOverride("");
}

void RequireReadableSettings(const TSettingsDirectory& directory) {
    for (const char* name : {TConfigSistemaQOR::kFileName, TConnectionInfo::kFileName}) {
        const std::string path = directory.Path() + name;
        std::string contents;
        // A file that does not exist is not an error here. Only one that exists but cannot be read
        // stops the command.
        if (NameExists(path) && !ReadWholeFile(path, contents))
            throw ECannotDo(Fill(admin_messages::kCannotReadSettings, {path}));
    }
}

std::vector<std::string> ExistingFiles(const std::string& directory, const std::vector<TFileToWrite>& files) {
    std::vector<std::string> existing;
    for (const TFileToWrite& file : files) {
        const std::string path = WithSlash(directory) + file.name;
        if (NameExists(path)) existing.push_back(path);
    }
    return existing;
}

TFileOwner LookUpOwner(const std::string& account) {
    try {
        return FindAccount(account);
    } catch (const EAccountError& e) {
        // A bad owner account comes from the command line, so it is reported as a usage error that
        // carries the lookup's message.
        throw EUsage(Fill(admin_messages::kBadOwner, {e.Message()}));
    }
}

void WriteFilesInPlace(const std::string& directory, const std::vector<TFileToWrite>& files,
                       const std::optional<TFileOwner>& owner) {
    const std::string dir = WithSlash(directory);
    std::vector<TFileContents> whole;
    for (const TFileToWrite& file : files) whole.push_back({dir + file.name, file.contents, file.readableByAll});
    try {
        WriteFilesWhole(whole, owner);
    } catch (const EFileWriteError& e) {
        // `whole` holds the files in the same order as `files`, so the failing index names the
        // path that could not be written.
        throw ECannotDo(Fill(admin_messages::kCannotWrite, {whole[e.Index()].path, e.Message()}));
    }
}

}  // namespace tarvik::admin
