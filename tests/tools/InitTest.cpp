// tarvik-admin init: what it writes is what the program's own readers read back, it never
// replaces a file unasked, and a refused init leaves the directory as it was.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <nlohmann/json.hpp>

#include "db/DbConnection.h"
#include "identification/UConnectionInfoClass.h"
#include "platform/Clock.h"
#include "platform/ExecutablePath.h"
#include "run/MainConnection.h"
#include "settings/PasswordCipher.h"
#include "settings/UConfigSistemaQOR.h"
#include "tests/support/TempDir.h"
#include "tests/support/ThrowsExactly.h"
#include "tests/tools/AdminTestSupport.h"

namespace tarvik {
namespace {

using test::Admin;
using test::FileMode;
using test::ReadWholeFile;
using test::TTempDir;

// Collects the names in `dir` other than "." and "..", sorted so that a comparison with a literal
// list does not depend on the order readdir returns; a folder that cannot be opened gives an empty
// list, so a check for emptiness also passes when the folder was never created. Tests use it to
// prove that no stray or temporary file was left behind.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A complete init that takes the store code from the identification connection (no
// --use-logical-branch), so both passwords are read from standard input, one per line; the name
// holds bytes above 0x7F and branch 12 later shows up as CodLogica=12.
std::vector<std::string> InitArguments(const std::string& dir) {
    return {"init",        dir,          "--host",     "db.filial.example",   "--database",  "merovan",
            "--branch",    "12",         "--id-host",  "LocalHost",           "--id-database", "ident",
            "--id-user",   "leitor",     "--mac",      "00-1A-2B-3C-4D-5E",   "--cod-fisica", "31",
            "--name",      "Filial S\xE3o Jo\xE3o", "--cnpj", "12.345.678/0012-90"};
}

// TearDown undoes the process-wide state a test may set: the cached connection info, the folder
// the readers take for the executable's, and the clock that seeds the cipher. Without it the next
// test could read the previous test's folder or get a fixed seed.
class InitTest : public testing::Test {
protected:
    void TearDown() override {
        ReleaseConnectionInfo();
        SetExecutableDirectoryOverride("");
        SetCipherSeedClock(nullptr);
    }
    TTempDir dir;
};

TEST_F(InitTest, TheProgramsOwnReadersReadBackEveryValue) {
    // A password with blanks, quotes, "=" and a Windows-1252 letter: all of them survive.
    const std::string password = " p\"a's=s w\xF6rd ";
    const std::string idPassword = "leitura;#\xE7";
    // The cipher's seed is one byte of the clock: two given clock values that seed it apart.
    SetCipherSeedClock([] { return 0u; });
    const test::TAdminResult r = Admin(InitArguments(dir.Path()), password + "\n" + idPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The readers look for their files in the executable's folder; the override points them at the
    // folder init just wrote.
    SetExecutableDirectoryOverride(dir.Path());
    // The main connection, set up exactly as the window sets up its own.
    TDbConnection conexao;
    // The design-time values go on first and the file's settings over them, so a value the file
    // leaves out would show up here as the design-time one.
    SetDesignTimeValues(conexao);
    ApplyConnectionSettings(conexao);
    EXPECT_EQ(conexao.Host(), "db.filial.example");
    EXPECT_EQ(conexao.Database(), "merovan");
    EXPECT_EQ(conexao.Password(), password);
    // Branch 12 comes back as the logical code; the "0" flag is the result of leaving out
    // --use-logical-branch.
    EXPECT_EQ(TConfigSistemaQOR::GetCodLogica(), 12);
    EXPECT_EQ(TConfigSistemaQOR::ReadSetting(settings::kUsaFisLogica), "0");

    // Releasing first makes GetConnectionInfo read connection.conf as it is now, rather than a
    // copy held from earlier.
    ReleaseConnectionInfo();
    const TConnectionInfo& info = GetConnectionInfo();
    // The host is read back as stored, keeping the case of "LocalHost".
    EXPECT_EQ(info.GetDatabaseIPAsStored(), "LocalHost");
    EXPECT_EQ(info.GetDatabasename(), "ident");
    EXPECT_EQ(info.GetUsuario(), "leitor");
    EXPECT_EQ(info.GetSenha(), idPassword);
    EXPECT_EQ(info.GetMacAdress(), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(info.GetCodFisica(), 31);
    EXPECT_EQ(info.GetName(), "Filial S\xE3o Jo\xE3o");
    EXPECT_EQ(info.GetCnpj(), "12.345.678/0012-90");

    // The stored password is cipher text seeded from the clock: a second init at another seed
    // stores another text.
    const std::string first = ReadWholeFile(dir.File("sistema_qor.ini"));
    // Seed 1 differs from the seed of 0 used for the first init, and --force is needed because
    // both files now exist.
    SetCipherSeedClock([] { return 1u; });
    std::vector<std::string> again = InitArguments(dir.Path());
    again.push_back("--force");
    ASSERT_EQ(Admin(again, password + "\n" + idPassword + "\n").status, 0);
    SetExecutableDirectoryOverride(dir.Path());
    // The inputs are the same as before, so a different file text can only come from the cipher's
    // seed.
    EXPECT_NE(ReadWholeFile(dir.File("sistema_qor.ini")), first);
    // "D" deciphers the stored [ip] senha with the same key, so the text differs while the
    // password is the same.
    EXPECT_EQ(CipherText("D", TConfigSistemaQOR::ReadSetting(settings::kIpSenha), kPasswordCipherKey), password);
}

TEST_F(InitTest, APasswordOfTheConnectionsFullLengthIsKeptWhole) {
    // 255 is the most the connection accepts for each parameter; a 256-character password is
    // refused further down.
    const std::string password(255, 'p');
    const test::TAdminResult r = Admin(InitArguments(dir.Path()), password + "\nb\n");
    ASSERT_EQ(r.status, 0) << r.err;
    SetExecutableDirectoryOverride(dir.Path());
    TDbConnection conexao;
    SetDesignTimeValues(conexao);
    ApplyConnectionSettings(conexao);
    EXPECT_EQ(conexao.Password(), password);
}

// A port written into sistema_qor.ini by hand that is not one stops the main connection before
// it connects, naming the key: never the library's default port, nor 70000 wrapped round to 4464.
TEST_F(InitTest, APortOutOfRangeInTheSettingsIsRefusedNamingItsKey) {
    // The port is given so that the file holds the exact text "porta=3307", which the loop then
    // edits by hand.
    const test::TAdminResult r =
        Admin({"init", dir.Path(), "--host", "127.0.0.1", "--port", "3307", "--branch", "3", "--use-logical-branch"},
              "segredo\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string written = ReadWholeFile(dir.File("sistema_qor.ini"));
    ASSERT_NE(written.find("porta=3307"), std::string::npos) << written;
    // 70000 is above the largest port, 65535; 0 and -1 are below the range.
    for (const std::string port : {"70000", "0", "-1"}) {
        SCOPED_TRACE(port);
        std::string edited = written;
        // 10 is the length of "porta=3307", so the whole key and value are replaced, e.g.
        // "porta=70000".
        edited.replace(edited.find("porta=3307"), 10, "porta=" + port);
        dir.Write("sistema_qor.ini", edited);
        SetExecutableDirectoryOverride(dir.Path());
        TDbConnection conexao;
        // ApplyConnectionSettings must let the bad port through without throwing; the refusal has
        // to come when the transaction connects.
        TDbTransaction transacao(conexao);
        ApplyConnectionSettings(conexao);
        // ThrowsExactly checks both the exception's type and its whole message, so a wrapped port
        // or a different wording fails the test.
        EXPECT_TRUE(test::ThrowsExactly<EConvertError>([&transacao] { transacao.Connect(); },
                                                       "'" + port + "' is not a port (sistema_qor.ini [ip] porta)"));
    }
}

TEST_F(InitTest, LogicalBranchNeedsNoIdentificationConnectionAndReadsOneLine) {
    // Only one password line is given: with --use-logical-branch no identification connection is
    // configured.
    const test::TAdminResult r =
        Admin({"init", dir.Path(), "--host", "127.0.0.1", "--branch", "35", "--use-logical-branch"}, "segredo\n");
    ASSERT_EQ(r.status, 0) << r.err;
    SetExecutableDirectoryOverride(dir.Path());
    // Branch 35 is read back as the branch id, its lojas_leram letter comes back as "Z", and the
    // database left out of the command line reads back as "merovan".
    EXPECT_EQ(TConfigSistemaQOR::GetFilialId(), "35");
    EXPECT_EQ(TConfigSistemaQOR::GetLojasLeram(), "Z");
    EXPECT_EQ(TConfigSistemaQOR::ReadSetting(settings::kIpDatabase), "merovan");
}

TEST_F(InitTest, FilesAreOwnerOnlyWhateverTheUmask) {
    // With umask 0, files created with mode 0666 would stay readable by every user, so init has to
    // set 0600 itself. The umask is restored right away so that later tests are not affected.
    const mode_t saved = ::umask(0);
    const test::TAdminResult r = Admin(InitArguments(dir.Path()), "a\nb\n");
    ::umask(saved);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileMode(dir.File("sistema_qor.ini")), 0600);
    EXPECT_EQ(FileMode(dir.File("connection.conf")), 0600);
    // Exactly these two names: no temporary or backup file is left after writing.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"connection.conf", "sistema_qor.ini"}));
}

// The window runs as the desktop user, who can read owner-only files only when they are given
// to it; an administrator writing them as root names that account.
TEST_F(InitTest, OwnerGetsBothFilesAndAnUnknownOneWritesNothing) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const uid_t uid = nobody->pw_uid;  // copied: the next look-up reuses the library's storage
    const gid_t gid = nobody->pw_gid;
    // The account is given once by name and once by its number; both must give the same uid, and
    // the group is the account's primary group taken from passwd.
    for (const std::string& account : {std::string("nobody"), std::to_string(uid)}) {
        TTempDir d;
        std::vector<std::string> arguments = InitArguments(d.Path());
        arguments.insert(arguments.end(), {"--owner", account});
        const test::TAdminResult r = Admin(arguments, "a\nb\n");
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* name : {"sistema_qor.ini", "connection.conf"}) {
            struct stat info {};
            ASSERT_EQ(::stat(d.File(name).c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, uid) << name;
            EXPECT_EQ(info.st_gid, gid) << name;
            EXPECT_EQ(FileMode(d.File(name)), 0600) << name;
        }
    }

    // An account that does not exist is refused as a usage error (status 64) before anything is
    // written, so the folder stays empty.
    std::vector<std::string> unknown = InitArguments(dir.Path());
    unknown.insert(unknown.end(), {"--owner", "no-such-account-here"});
    const test::TAdminResult r = Admin(unknown, "a\nb\n");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err, "tarvik-admin: --owner: no account 'no-such-account-here' on this machine\n");
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// An account number is taken as it is or refused: never cut to another account's id.
TEST_F(InitTest, AnOwnerNumberOutsideTheAccountIdsIsRefused) {
    // 4294967295 is (uid_t)-1, which chown reads as "leave the owner as it is". On a 32-bit uid,
    // 4294967296 would wrap to 0 (root) and 4294967297 to 1, and the last value overflows any
    // integer type. All four must be refused, with the allowed range in the message.
    for (const char* number : {"4294967295", "4294967296", "4294967297", "99999999999999999999999"}) {
        std::vector<std::string> arguments = InitArguments(dir.Path());
        arguments.insert(arguments.end(), {"--owner", number});
        const test::TAdminResult r = Admin(arguments, "a\nb\n");
        EXPECT_EQ(r.status, 64) << number;
        EXPECT_EQ(r.err, std::string("tarvik-admin: --owner: ") + number + " is not an account number (0 to 4294967294)\n");
        EXPECT_TRUE(Entries(dir.Path()).empty()) << number;
    }
}

// Both files or neither: when the second cannot be put in place, the first is as it was.
TEST_F(InitTest, ForceReplacesBothFilesOrNeither) {
    // The atomicity is checked twice: once with an existing settings file that must stay as it
    // was, and once with no settings file, which must not appear.
    for (const bool settingsExisted : {true, false}) {
        TTempDir d;
        if (settingsExisted) d.Write("sistema_qor.ini", "hand-written\n");
        // A folder named connection.conf makes the second file impossible to put in place, failing
        // with EISDIR.
        ASSERT_EQ(::mkdir(d.File("connection.conf").c_str(), 0700), 0);
        std::vector<std::string> arguments = InitArguments(d.Path());
        arguments.push_back("--force");
        const test::TAdminResult r = Admin(arguments, "a\nb\n");
        // A failed write ends with status 2 rather than 64, and prints nothing on standard output.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tarvik-admin: " + d.File("connection.conf") + ": cannot write: " + std::strerror(EISDIR) +
                             "\n");
        EXPECT_EQ(r.out, "");
        if (settingsExisted) {
            // The hand-written file keeps its text, and the listing shows that no temporary file
            // was left next to it.
            EXPECT_EQ(ReadWholeFile(d.File("sistema_qor.ini")), "hand-written\n");
            EXPECT_EQ(Entries(d.Path()), (std::vector<std::string>{"connection.conf", "sistema_qor.ini"}));
        } else {
            // Here sistema_qor.ini must not exist at all: the first file is not left in place once
            // the second has failed.
            EXPECT_EQ(Entries(d.Path()), (std::vector<std::string>{"connection.conf"}));
        }
    }
}

// Each case holds the files that exist before init. Every one of them gets its own refusal line,
// in the order sistema_qor.ini then connection.conf, and nothing at all is written, not even the
// file that was missing.
TEST_F(InitTest, RefusesToReplaceExistingFilesWithoutForceAndNamesEach) {
    struct TCase {
        std::vector<std::string> existing;
    };
    for (const TCase& c : {TCase{{"sistema_qor.ini"}}, TCase{{"connection.conf"}},
                           TCase{{"sistema_qor.ini", "connection.conf"}}}) {
        TTempDir d;
        std::string expected;
        for (const std::string& name : c.existing) {
            d.Write(name, "hand-written " + name + "\n");
            expected += "tarvik-admin: " + d.File(name) + " exists; give --force to replace it\n";
        }
        const test::TAdminResult r = Admin(InitArguments(d.Path()), "a\nb\n");
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.err, expected);
        for (const std::string& name : c.existing) EXPECT_EQ(ReadWholeFile(d.File(name)), "hand-written " + name + "\n");
        // The count equals the number of files written by hand, so init created nothing new.
        EXPECT_EQ(Entries(d.Path()).size(), c.existing.size()) << "nothing else may be written";

        std::vector<std::string> forced = InitArguments(d.Path());
        forced.push_back("--force");
        // With --force the same command succeeds and rewrites the files.
        ASSERT_EQ(Admin(forced, "a\nb\n").status, 0);
        // Files written by hand with another mode come out of the replacement as owner-only.
        for (const std::string& name : c.existing) EXPECT_EQ(FileMode(d.File(name)), 0600);
        // The new text holds branch 12 from InitArguments, which shows that the hand-written text
        // was really replaced.
        EXPECT_NE(ReadWholeFile(d.File("sistema_qor.ini")).find("CodLogica=12"), std::string::npos);
    }
}

TEST_F(InitTest, BadInputIsRefusedWithItsReasonAndWritesNothing) {
    struct TCase {
        std::vector<std::string> arguments;  // after DIR
        std::string input;
        std::string message;
    };
    // The identification options are added to most cases so that each case reaches the check it is
    // meant to trigger and is not stopped first by "--id-host ... are needed".
    const std::vector<std::string> ident = {"--id-host", "127.0.0.1", "--id-database", "m", "--id-user", "u"};
    const auto with = [&ident](std::vector<std::string> a) {
        a.insert(a.end(), ident.begin(), ident.end());
        return a;
    };
    // Values holding control bytes are quoted as \xNN, so "h\nx" is shown as "h\x0Ax". A 1100-byte
    // password gets the cipher message rather than the length message, so the cipher check comes
    // before the 255-character check.
    const TCase cases[] = {
        {with({"--host", "h", "--branch", "0"}), "a\nb\n", "--branch 0: a branch number is 1 or more"},
        {{"--host", "h", "--branch", "80", "--use-logical-branch"}, "a\n",
         "--branch 80: O filial_id 80 n\xC3\xA3o pode ser convertido para um \"lojas_leram\" v\xC3\xA1lido"},
        {{"--host", "h", "--branch", "3"}, "a\nb\n",
         "--id-host, --id-database and --id-user are needed: without --use-logical-branch the store code comes "
         "from the identification connection"},
        // Values the reader would change on the way back.
        {with({"--host", " db", "--branch", "3"}), "a\nb\n",
         "--host \" db\" cannot be stored in sistema_qor.ini [ip] local: the program would read \"db\""},
        {with({"--host", "h", "--database", "'merovan'", "--branch", "3"}), "a\nb\n",
         "--database \"'merovan'\" cannot be stored in sistema_qor.ini [ip] database: the program would read "
         "\"merovan\""},
        {with({"--host", "h\nx", "--branch", "3"}), "a\nb\n",
         "--host \"h\\x0Ax\" cannot be stored in sistema_qor.ini [ip] local: the program would read \"h\""},
        {with({"--host", "h", "--branch", "3"}), std::string(1100, 'p') + "\nb\n",
         "the main connection's password cannot be stored in sistema_qor.ini [ip] senha: it would not decipher to "
         "the same text (too long, or holding a byte 0 or 255)"},
        // The connection keeps 255 characters of each parameter: more would fail the login.
        {with({"--host", "h", "--branch", "3"}), std::string(256, 'p') + "\nb\n",
         "the main connection's password has 256 characters: the connection takes at most 255"},
        {with({"--host", std::string(256, 'h'), "--branch", "3"}), "a\nb\n",
         "--host has 256 characters: the connection takes at most 255"},
        {with({"--host", "h", "--database", std::string(300, 'd'), "--branch", "3"}), "a\nb\n",
         "--database has 300 characters: the connection takes at most 255"},
        {with({"--host", "h", "--branch", "3", "--name", std::string(1100, 'n')}), "a\nb\n",
         "--name: the value is too long to be stored in connection.conf [connection] Name"},
        // Passwords: the main one from line 1, the identification one from line 2.
        {with({"--host", "h", "--branch", "3"}), "", "standard input: no password of the main connection on line 1"},
        {with({"--host", "h", "--branch", "3"}), "a\n",
         "standard input: no password of the identification connection on line 2"},
    };
    // Each case gets its own fresh folder, so the check that the folder is empty covers that case
    // alone.
    for (const TCase& c : cases) {
        TTempDir d;
        std::vector<std::string> arguments{"init", d.Path()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const test::TAdminResult r = Admin(arguments, c.input);
        EXPECT_EQ(r.status, 64) << c.message;
        // The whole of standard error is one line: the program name, then the reason.
        EXPECT_EQ(r.err, "tarvik-admin: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(Entries(d.Path()).empty()) << c.message;
    }
}

TEST_F(InitTest, OptionErrorsNameTheOption) {
    // A missing or non-numeric --branch is a usage error whose message names the option.
    const test::TAdminResult noBranch = Admin({"init", dir.Path(), "--host", "h"}, "a\n");
    EXPECT_EQ(noBranch.status, 64);
    EXPECT_NE(noBranch.err.find("--branch is required"), std::string::npos) << noBranch.err;

    const test::TAdminResult notANumber = Admin({"init", dir.Path(), "--host", "h", "--branch", "abc"}, "a\n");
    EXPECT_EQ(notANumber.status, 64);
    EXPECT_NE(notANumber.err.find("--branch"), std::string::npos) << notANumber.err;

    const test::TAdminResult noDirectory =
        Admin({"init", dir.File("nowhere"), "--host", "h", "--branch", "3", "--use-logical-branch"}, "a\n");
    // A folder that does not exist ends with status 2, not 64. init does not create the folder,
    // and nothing appears in the parent folder either.
    EXPECT_EQ(noDirectory.status, 2);
    EXPECT_EQ(noDirectory.err, "tarvik-admin: " + dir.File("nowhere") + ": no such directory\n");
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// For a fleet's playbooks: init writes only when something differs from what the files hold,
// the passwords compared deciphered, and says which keys changed without their values.
TEST_F(InitTest, IfChangedWritesOnlyWhatDiffersAndNamesTheKeys) {
    const std::string password = "segredo", idPassword = "leitura";
    std::vector<std::string> arguments = InitArguments(dir.Path());
    arguments.push_back("--if-changed");
    // Seed 0 for the first write; the second run below uses seed 1.
    SetCipherSeedClock([] { return 0u; });
    const test::TAdminResult first = Admin(arguments, password + "\n" + idPassword + "\n");
    // With --if-changed, status 3 means that files were written and 0 means that they already held
    // these values.
    EXPECT_EQ(first.status, 3) << first.err;
    EXPECT_NE(first.out.find("changed: sistema_qor.ini [ip] senha\n"), std::string::npos) << first.out;
    const std::string written = ReadWholeFile(dir.File("sistema_qor.ini"));

    // Another seed would write another cipher text: the file is left as it was.
    SetCipherSeedClock([] { return 1u; });
    // Seed 1 would cipher the same password to a different text. Because the passwords are
    // compared after deciphering, nothing counts as changed and the file stays byte for byte as it
    // was.
    const test::TAdminResult same = Admin(arguments, password + "\n" + idPassword + "\n");
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "unchanged: " + dir.File("sistema_qor.ini") + " and " + dir.File("connection.conf") +
                            " hold these values already\n");
    EXPECT_EQ(ReadWholeFile(dir.File("sistema_qor.ini")), written);

    // Only the main password differs, so the output names that one key alone.
    const test::TAdminResult newPassword = Admin(arguments, "outro segredo\n" + idPassword + "\n");
    EXPECT_EQ(newPassword.status, 3) << newPassword.err;
    EXPECT_EQ(newPassword.out, "changed: sistema_qor.ini [ip] senha\n");
    SetExecutableDirectoryOverride(dir.Path());
    // The new password is stored and deciphers back whole.
    EXPECT_EQ(CipherText("D", TConfigSistemaQOR::ReadSetting(settings::kIpSenha), kPasswordCipherKey), "outro segredo");

    // When only the identification password differs, the output is exactly one line naming a
    // connection.conf key, and it never shows the new or old value.
    const test::TAdminResult newIdPassword = Admin(arguments, "outro segredo\noutra leitura\n");
    EXPECT_EQ(newIdPassword.status, 3) << newIdPassword.err;
    EXPECT_EQ(newIdPassword.out.rfind("changed: connection.conf [connection] ", 0), 0u) << newIdPassword.out;
    EXPECT_EQ(newIdPassword.out.find("outra"), std::string::npos) << "never a value";
    EXPECT_EQ(std::count(newIdPassword.out.begin(), newIdPassword.out.end(), '\n'), 1);
}

// The nightly run's account reads the files through their group. Whatever changed who may read
// them since (a chmod, another group or owner) is put back by the next --if-changed, and a
// second one then changes nothing.
TEST_F(InitTest, IfChangedKeepsTheFilesOwnerGroupAndModeAsAsked) {
    // nobody owns the files and nogroup reads them through the group; the ids are copied out
    // before any other look-up.
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    ASSERT_TRUE(nobody && nogroup);
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nogroup->gr_gid;
    std::vector<std::string> arguments = InitArguments(dir.Path());
    arguments.insert(arguments.end(), {"--owner", "nobody", "--reader", "nogroup", "--if-changed"});
    // Checks owner, group and mode 0640 (owner can read and write, group can read) on both files;
    // masking with 07777 drops the file-type bits from st_mode.
    const auto expectAsAsked = [&](const std::string& when) {
        for (const char* name : {"sistema_qor.ini", "connection.conf"}) {
            struct stat info {};
            ASSERT_EQ(::stat(dir.File(name).c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, uid) << name << ", " << when;
            EXPECT_EQ(info.st_gid, gid) << name << ", " << when;
            EXPECT_EQ(info.st_mode & 07777, 0640u) << name << ", " << when;
        }
    };
    // The first run writes the files (status 3); the second finds nothing to change (status 0).
    ASSERT_EQ(Admin(arguments, "a\nb\n").status, 3);
    expectAsAsked("written");
    EXPECT_EQ(Admin(arguments, "a\nb\n").status, 0);

    struct TCase {
        const char* what;
        std::function<int(const char* path)> change;
    };
    // Each case changes who may read connection.conf: the mode, the group, or the owner. An id of
    // -1 makes chown leave that id as it is.
    const TCase cases[] = {
        {"readable by every user", [](const char* path) { return ::chmod(path, 0644); }},
        {"no longer readable by the group", [](const char* path) { return ::chmod(path, 0600); }},
        {"another group", [](const char* path) { return ::chown(path, static_cast<uid_t>(-1), 0); }},
        {"another owner", [](const char* path) { return ::chown(path, 0, static_cast<gid_t>(-1)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only connection.conf is changed, so the output names that file alone.
        ASSERT_EQ(c.change(dir.File("connection.conf").c_str()), 0);
        const test::TAdminResult r = Admin(arguments, "a\nb\n");
        EXPECT_EQ(r.status, 3) << r.err;
        // The contents still match, so the only thing reported is the permissions, in a single
        // line.
        EXPECT_EQ(r.out, "changed: connection.conf: who may read it\n");
        expectAsAsked(c.what);
        EXPECT_EQ(Admin(arguments, "a\nb\n").status, 0);
    }

    *(std::find(arguments.begin(), arguments.end(), "--reader") + 1) = "no-such-group-here";
    // An unknown group is refused as a usage error, and the files keep the owner, group and mode
    // from the last run.
    const test::TAdminResult unknown = Admin(arguments, "a\nb\n");
    EXPECT_EQ(unknown.status, 64);
    EXPECT_EQ(unknown.err, "tarvik-admin: --reader: no group 'no-such-group-here' on this machine\n");
    expectAsAsked("after an unknown reader");
}

// A playbook in check mode asks what init would do: the document says it, the status is the one
// the real init would end with, and nothing is written, not even the folder.
TEST_F(InitTest, ADryRunSaysWhatItWouldWriteAndWritesNothing) {
    // Passing false to parse makes output that is not JSON come back as a discarded value instead
    // of throwing, so the checks that follow fail cleanly.
    const auto dryRun = [](const std::string& folder, const std::string& passwords) {
        std::vector<std::string> arguments = InitArguments(folder);
        arguments.insert(arguments.end(), {"--if-changed", "--dry-run", "--json"});
        const test::TAdminResult r = Admin(arguments, passwords);
        return std::pair{r.status, nlohmann::json::parse(r.out, nullptr, false)};
    };
    // This folder does not exist; a dry run must report both files as created and still not create
    // the folder.
    const std::string missing = dir.File("not-yet");
    const auto [newStatus, fresh] = dryRun(missing, "a\nb\n");
    EXPECT_EQ(newStatus, 3);
    EXPECT_EQ(fresh["result"], "would_write");
    EXPECT_EQ(fresh["details"]["dry_run"], true);
    EXPECT_EQ(fresh["details"]["files"][0]["action"], "create");
    EXPECT_EQ(fresh["details"]["files"][1]["action"], "create");
    EXPECT_FALSE(test::FileExists(missing));

    std::vector<std::string> arguments = InitArguments(dir.Path());
    arguments.push_back("--if-changed");
    // A real write sets up files for the next dry runs to compare against.
    ASSERT_EQ(Admin(arguments, "a\nb\n").status, 3);
    const std::string written = ReadWholeFile(dir.File("sistema_qor.ini"));

    const auto [sameStatus, same] = dryRun(dir.Path(), "a\nb\n");
    EXPECT_EQ(sameStatus, 0);
    EXPECT_EQ(same["result"], "unchanged");
    EXPECT_EQ(same["details"]["files"][0]["action"], "keep");
    // An empty list: no key and no permission differs.
    EXPECT_EQ(same["details"]["changed"], nlohmann::json::array());

    // The file is made readable by every user and the main password is changed, so that two kinds
    // of change are reported at once; files[0] is sistema_qor.ini.
    ASSERT_EQ(::chmod(dir.File("sistema_qor.ini").c_str(), 0644), 0);
    const auto [otherStatus, other] = dryRun(dir.Path(), "another\nb\n");
    EXPECT_EQ(otherStatus, 3);
    EXPECT_EQ(other["result"], "would_write");
    EXPECT_EQ(other["details"]["files"][0]["action"], "replace");
    // The key change is listed before the change in who may read the file.
    EXPECT_EQ(other["details"]["changed"],
              nlohmann::json::array({"sistema_qor.ini [ip] senha", "sistema_qor.ini: who may read it"}));
    // After the dry run the file's text and its 0644 mode are still as the test left them, and no
    // other entry has appeared in the folder.
    EXPECT_EQ(ReadWholeFile(dir.File("sistema_qor.ini")), written);
    EXPECT_EQ(FileMode(dir.File("sistema_qor.ini")), 0644);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"connection.conf", "sistema_qor.ini"}));
}

}  // namespace
}  // namespace tarvik
