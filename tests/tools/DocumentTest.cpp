// tarvik-admin --json: one document on standard output whatever happens (a usage error, a
// settings folder that is not there), the same envelope for every command, in ASCII, with one
// exit status per kind of ending.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <set>

#include "tests/support/TempDir.h"
#include "tests/tools/AdminTestSupport.h"
#include "tools/admin/ExitStatus.h"
#include "tools/admin/FailureKind.h"

namespace tarvik {
namespace {

using nlohmann::json;
using test::Admin;
using test::TAdminResult;

const char* const kEnvelope[] = {"format", "command", "version", "host", "started_at", "ended_at",
                                 "table", "branch", "result", "exit_status", "error", "details"};

// The document on standard output, and nothing else there.
json Document(const TAdminResult& r) {
    json document = json::parse(r.out, nullptr, false);
    EXPECT_TRUE(document.is_object()) << "standard output: " << r.out;
    if (!document.is_object()) return json::object();
    for (const char* key : kEnvelope) EXPECT_TRUE(document.contains(key)) << key << " in " << r.out;
    EXPECT_EQ(document.size(), std::size(kEnvelope)) << r.out;
    EXPECT_EQ(document["format"], 1);
    EXPECT_EQ(document["exit_status"], r.status);
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    EXPECT_TRUE(std::regex_match(document["started_at"].get<std::string>(), utc)) << document["started_at"];
    EXPECT_LE(document["started_at"].get<std::string>(), document["ended_at"].get<std::string>());
    return document;
}

TEST(DocumentTest, AUsageErrorIsADocumentWithStatus64) {
    test::TTempDir dir;
    struct TCase {
        std::vector<std::string> arguments;
        const char* command;
        const char* table;  // as the document names it; "" for null
    };
    const TCase cases[] = {
        {{"run", "--bogus", "--json"}, "run", ""},
        {{"run", dir.Path(), "--json"}, "run", ""},  // --table missing
        {{"run", dir.Path(), "--table", "produto", "--json"}, "run", ""},
        {{"run", dir.Path(), "--table", "estoque_minimo", "--flight-size", "0", "--json"}, "run", ""},
        {{"check", dir.Path(), "--table", "produto", "--json"}, "check", ""},
        {{"check", "--json"}, "check", ""},
        {{"show", dir.Path(), "--reveal=maybe", "--json"}, "show", ""},
        {{"init", dir.Path(), "--host", "h", "--json"}, "init", ""},  // --branch missing
        {{"init", dir.Path(), "--host", "h", "--branch", "3", "--use-logical-branch", "--port", "0", "--json"}, "init", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const TAdminResult r = Admin(c.arguments, "pw\n");
        EXPECT_EQ(r.status, 64) << r.err;
        EXPECT_FALSE(r.err.empty()) << "people read the fault on standard error";
        const json d = Document(r);
        EXPECT_EQ(d["command"], c.command);
        EXPECT_EQ(d["result"], "usage");
        EXPECT_EQ(d["details"], nullptr);
        EXPECT_EQ(d["error"]["kind"], "usage");
        EXPECT_EQ(d["error"]["number"], nullptr);
        EXPECT_FALSE(d["error"]["message"].get<std::string>().empty());
    }
    // Without --json, the same faults print nothing on standard output.
    const TAdminResult plain = Admin({"run", "--bogus"});
    EXPECT_EQ(plain.status, 64);
    EXPECT_EQ(plain.out, "");
}

// A folder that is not there fails before any link opens: still a document, status 2, and a run
// still leaves its record for whoever collects it in the morning.
TEST(DocumentTest, AFailureBeforeAnyLinkIsADocumentWithStatusTwo) {
    test::TTempDir dir;
    const std::string missing = dir.File("no-such-folder");
    const std::string record = dir.File("last-run.json");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"run", missing, "--table", "estoque_minimo", "--json", "--record", record},
          {"check", missing, "--json"},
          {"show", missing, "--json"}}) {
        SCOPED_TRACE(arguments[0]);
        const TAdminResult r = Admin(arguments);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(missing + ": no such directory"), std::string::npos) << r.err;
        const json d = Document(r);
        EXPECT_EQ(d["command"], arguments[0]);
        EXPECT_EQ(d["result"], "failed");
        EXPECT_EQ(d["error"]["kind"], "settings");
        EXPECT_EQ(d["branch"], nullptr);
    }
    const json kept = json::parse(test::ReadWholeFile(record));
    test::KeepDocument(test::ReadWholeFile(record));
    EXPECT_EQ(kept["result"], "failed");
    EXPECT_EQ(kept["table"], "estoque_minimo");
    EXPECT_EQ(kept["details"]["inserted"], 0);
    EXPECT_EQ(kept["details"]["lock"]["name"], nullptr);
}

// Settings the account cannot read would read as empty (every value its default: another
// server, branch 0): every command that reads them ends there, status 2, naming the file.
TEST(DocumentTest, SettingsThisAccountCannotReadEndTheCommandWithStatusTwo) {
    test::TTempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string settings = dir.Write("sistema_qor.ini", "[ip]\nlocal=127.0.0.1\n");
    ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"run", dir.Path(), "--table", "estoque_minimo", "--json"},
          {"check", dir.Path(), "--json"},
          {"show", dir.Path(), "--json"}}) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> arguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", TARVIK_ADMIN};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const TAdminResult r = test::RunProcess("/usr/bin/setpriv", arguments);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(settings + " cannot be read by this account"), std::string::npos) << r.err;
        const json d = Document(r);
        EXPECT_EQ(d["result"], "failed");
        EXPECT_EQ(d["error"]["kind"], "settings");
        EXPECT_EQ(d["branch"], nullptr) << "no branch was read";
    }
}

// Text outside ASCII goes as \u escapes, so that no console code page can change it: a folder
// named in Portuguese comes back whole once parsed.
TEST(DocumentTest, TextIsAsciiWithEscapes) {
    test::TTempDir dir;
    const std::string folder = dir.File("filial-s\xC3\xA3o-jo\xC3\xA3o");
    const TAdminResult r = Admin({"show", folder, "--json"});
    EXPECT_EQ(r.status, 2);
    for (const char c : r.out) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << r.out;
    EXPECT_NE(r.out.find("s\\u00e3o-jo\\u00e3o"), std::string::npos) << r.out;
    EXPECT_NE(json::parse(r.out)["error"]["message"].get<std::string>().find(folder), std::string::npos);
}

// --help ends with every exit status, from the one list the guide and the man page are
// checked against.
TEST(DocumentTest, HelpListsEveryExitStatus) {
    const TAdminResult help = Admin({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const admin::TExitStatusText& s : admin::ExitStatuses()) {
        const std::regex line("\n  " + std::to_string(s.status) + " +" + std::regex_replace(s.meaning, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\n");
        EXPECT_TRUE(std::regex_search(help.out, line)) << s.status << "\n" << help.out;
    }
}

using TListed = std::vector<std::pair<std::string, std::string>>;

// The (status, meaning) pairs `entry` finds in the section of the file `path` that starts with
// the line `heading` and ends at the next line that starts with `next`; "\-" read as "-".
TListed Listed(const std::string& path, const std::string& heading, const std::string& next, const std::regex& entry) {
    const std::string text = test::ReadWholeFile(path);
    const size_t from = text.find("\n" + heading + "\n");
    if (from == std::string::npos) return {{"no heading", heading}};
    const std::string section = text.substr(from + 1, text.find("\n" + next, from + 1) - from);
    TListed listed;
    for (auto m = std::sregex_iterator(section.begin(), section.end(), entry); m != std::sregex_iterator(); ++m)
        listed.emplace_back((*m)[1], std::regex_replace((*m)[2].str(), std::regex(R"(\\-)"), "-"));
    return listed;
}

// The guide's table and the man page's list are the program's own list, word for word and in
// its order: a status added, removed or described otherwise in one place fails here.
TEST(DocumentTest, TheGuideAndTheManPageListTheProgramsExitStatuses) {
    TListed expected;
    for (const admin::TExitStatusText& s : admin::ExitStatuses()) expected.emplace_back(std::to_string(s.status), s.meaning);
    EXPECT_EQ(Listed(TARVIK_SOURCE_DIR "/docs/administering.md", "## Exit statuses", "## ",
                     std::regex(R"(\n\| (\d+) \| (.*) \|(?=\n))")),
              expected);
    EXPECT_EQ(Listed(TARVIK_SOURCE_DIR "/packaging/tarvik-admin.1", ".SH EXIT STATUS", ".SH ",
                     std::regex(R"(\n\.TP\n\.B (\d+)\n([^\n]*))")),
              expected);
}

// The failure kinds are the program's one list: the schema's, the man page's and the guide's
// are the same words, none missing and none extra.
TEST(DocumentTest, TheSchemaTheManPageAndTheGuideNameEveryFailureKind) {
    const std::set<std::string> kinds(admin::FailureKinds().begin(), admin::FailureKinds().end());
    EXPECT_EQ(kinds.size(), admin::FailureKinds().size()) << "a kind listed twice";

    const json schema = json::parse(test::ReadWholeFile(TARVIK_SOURCE_DIR "/docs/tarvik-admin.schema.json"));
    EXPECT_EQ(schema["$defs"]["kind"]["enum"].get<std::set<std::string>>(), kinds);

    // The words between `from` and `to` in the file at `path` that `word` finds.
    const auto words = [](const std::string& path, const std::string& from, const std::string& to, const std::regex& word) {
        const std::string text = test::ReadWholeFile(path);
        const size_t start = text.find(from);
        if (start == std::string::npos) return std::set<std::string>{"no " + from};
        const std::string part = text.substr(start, text.find(to, start) - start);
        std::set<std::string> found;
        for (auto m = std::sregex_iterator(part.begin(), part.end(), word); m != std::sregex_iterator(); ++m)
            found.insert((*m)[1]);
        return found;
    };
    EXPECT_EQ(words(TARVIK_SOURCE_DIR "/packaging/tarvik-admin.1", "The kinds are", ".SH ",
                    std::regex(R"(\n\.BR? ([a-z_]+))")),
              kinds);
    EXPECT_EQ(words(TARVIK_SOURCE_DIR "/docs/administering.md", "is a stable English word:", "anything else",
                    std::regex("`([a-z_]+)`")),
              kinds);
}

}  // namespace
}  // namespace tarvik
