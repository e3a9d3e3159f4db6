/*
 * Runs tarvik-admin for tests in two ways: Admin calls RunAdmin in this process with string
 * streams as its input and output, and RunProcess forks and execs a program with files as its
 * standard streams. Both fill a TAdminResult and pass its standard output to KeepDocument, which,
 * only when built with TARVIK_JSON_DOCUMENTS, writes each JSON object holding "format" to a file
 * in that directory. FileMode reads a file's permission bits.
 */
#include "tests/tools/AdminTestSupport.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"
#include "tools/admin/Admin.h"
#include "tools/admin/Console.h"

namespace tarvik::test {

void KeepDocument(const std::string& text) {
#ifdef TARVIK_JSON_DOCUMENTS
    // Parsed without exceptions: text that is not JSON gives a discarded value, which is no
    // object, so it is dropped.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("format")) return;
    static std::atomic<int> kept{0};
#ifdef _WIN32
    const int process = 0;
#else
    const int process = static_cast<int>(::getpid());
#endif
    // Names are pid-counter.json: the atomic counter keeps one process's files apart across
    // threads, the process id keeps separate test processes apart.
    const std::string name = std::string(TARVIK_JSON_DOCUMENTS) + "/" + std::to_string(process) + "-" +
                             std::to_string(kept++) + ".json";
    std::ofstream(name, std::ios::binary) << text;
#else
    (void)text;
#endif
}

TAdminResult Admin(const std::vector<std::string>& arguments, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    admin::TConsole console{in, out, err, false, false, {}};
    // Secrets are read as lines from the same input stream, so a password must follow in input
    // whatever lines are read before it.
    console.readSecret = [&in](const std::string&, std::string& secret) { return admin::ReadLine(in, secret); };
    // "tarvik-admin" fills the program-name slot, so arguments start where a command line's would.
    std::vector<std::string> all{"tarvik-admin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    TAdminResult result;
    result.status = admin::RunAdmin(all, console);
    result.out = out.str();
    result.err = err.str();
    KeepDocument(result.out);
    return result;
}

#ifndef _WIN32
TAdminResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& input) {
    TTempDir io;
    const std::string inPath = io.Write("in", input);
    const std::string outPath = io.File("out");
    const std::string errPath = io.File("err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child's standard streams are files in a temporary directory; the parent reads the
        // output files only after the child has exited.
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    TAdminResult result;
    // A child ended by a signal gives status -1; a failed execv shows as 127.
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = ReadWholeFile(outPath);
    result.err = ReadWholeFile(errPath);
    KeepDocument(result.out);
    return result;
}

int FileMode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    // 07777 keeps the setuid, setgid and sticky bits along with the read, write and execute bits.
    return static_cast<int>(info.st_mode & 07777);
}
#endif

}  // namespace tarvik::test
