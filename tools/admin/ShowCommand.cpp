/*
 * Reads the two settings files without connecting and reports, for each key, the stored text, the
 * value it is read as and whether it was present. It adds warnings for values that will stop a run
 * or be replaced. TInspector gathers everything into one TSettingsReport. SistemaQor must run
 * before ConnectionConf, because the missing-connection-file warning depends on whether the store
 * code comes from the file. ToJson and PrintText render the same report and mask secret values
 * unless reveal is set.
 */
#include "tools/admin/ShowCommand.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "identification/UConnectionInfoClass.h"
#include "platform/Conversions.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/ProfileReader.h"
#include "platform/Text.h"
#include "settings/PasswordCipher.h"
#include "settings/StoreCode.h"
#include "settings/UConfigSistemaQOR.h"
#include "tools/admin/ExitStatus.h"
#include "tools/admin/Files.h"
#include "tools/admin/JsonText.h"
#include "tools/admin/Messages.h"
#include "tools/admin/Text.h"

namespace tarvik::admin {

namespace {


// A settings file counts as present only when it is a regular file.
bool FileExists(const std::string& path) { return IsRegularFile(path); }

// Exception texts are converted from the system's encoding to UTF-8 before they reach warnings or
// output.
std::string Message(const std::exception& e) { return Utf8FromSystemText(e.what()); }

class TInspector {
public:
    // reveal decides whether a password that is no cipher text is quoted in its warning.
    explicit TInspector(bool reveal) : reveal_(reveal) {}

    // Filled by SistemaQor and then ConnectionConf; InspectSettings returns it after both have
    // run.
    TSettingsReport report;

    void SistemaQor() {
        // Keys are read even when the file is missing, so the defaults it falls back to are still
        // shown.
        TShownFile file{TConfigSistemaQOR::kFileName, TConfigSistemaQOR::SettingsFileName(), false, {}};
        file.exists = FileExists(file.path);
        if (!file.exists) Warn(file.name, "", "", admin_messages::kNoSettingsFile);

        // A local key that is present but empty is warned; an absent one just shows its default.
        const TShownValue local = Read(file, settings::kIpLocal);
        if (local.present && local.stored.empty())
            Warn(file.name, local.section, local.key, admin_messages::kEmptyLocal);
        Read(file, settings::kIpDatabase);

        // The password entry is copied out of file.values, decoded, and written back over the last
        // entry further down.
        TShownValue senha = Read(file, settings::kIpSenha);
        senha.secret = true;
        try {
            // On success, value holds the decoded password. On failure, value is emptied, and the
            // warning quotes the stored text only when revealing.
            senha.value = CipherText("D", senha.stored, kPasswordCipherKey);
        } catch (const std::exception& e) {
            senha.value.clear();
            // What is no cipher text is often the password itself, typed in plain; the
            // converter's message quotes it too.
            const std::string what = reveal_ ? Fill(admin_messages::kNotCipherTextRevealed, {Quoted(senha.stored), Message(e)})
                                             : std::string(admin_messages::kNotCipherText);
            Warn(file.name, senha.section, senha.key, Fill(admin_messages::kPasswordKept, {what}));
        }
        // When the key is absent, the default password stands, and this is warned.
        if (!senha.present)
            Warn(file.name, senha.section, senha.key, admin_messages::kDefaultPassword);
        // The entry Read appended for the password is still last, because nothing was read in
        // between.
        file.values.back() = senha;

        // The link's account, port and TLS, each with what it falls back to when absent.
        Read(file, settings::kIpUsuario);
        PortWarning(file.name, Read(file, settings::kIpPorta));
        // Each TLS key is read for display, and the four stored texts are parsed together; a fault
        // gives one warning on the mode key.
        const std::string mode = Read(file, settings::kIpTls).stored, ca = Read(file, settings::kIpTlsCa).stored,
                          cert = Read(file, settings::kIpTlsCert).stored, key = Read(file, settings::kIpTlsKey).stored;
        TlsWarning(file.name, settings::kIpTls.section, settings::kIpTls.key, TlsSettingsFromValues(mode, ca, cert, key, ""));

        const TShownValue usa = Read(file, settings::kUsaFisLogica);
        TShownValue cod = Read(file, settings::kCodLogica);
        // The code's value is replaced by the number the settings class itself reads, so the
        // display shows what the program uses while stored keeps the text as written.
        report.logicalBranch = TConfigSistemaQOR::GetCodLogica();
        cod.value = std::to_string(report.logicalBranch);
        file.values.back() = cod;
        // Text that is no whole number is warned. A number whose text differs from what it reads
        // as, such as stored 007 reading as 7, is warned as reading as another value.
        int32_t parsed = 0;
        if (!TryStrToInt(cod.stored, parsed))
            Warn(file.name, cod.section, cod.key, Fill(admin_messages::kNotAWholeNumber, {Quoted(cod.stored)}));
        else if (cod.stored != cod.value)
            Warn(file.name, cod.section, cod.key, Fill(admin_messages::kReadsAs, {Quoted(cod.stored), cod.value}));

        // Any value other than 0 that does not select the file is warned as leaving the store code
        // to the server.
        report.storeCodeFromFile = TConfigSistemaQOR::UsesLogicalBranch(usa.stored);
        if (!report.storeCodeFromFile && usa.stored != "0")
            Warn(file.name, usa.section, usa.key, Fill(admin_messages::kStoreCodeFromServer, {Quoted(usa.stored)}));
        // Only a store code taken from the file is resolved here. A failed conversion records the
        // error and warns that every run stops; a branch that differs from the logical one is
        // warned too.
        if (report.storeCodeFromFile) {
            report.effectiveBranch = cod.stored;
            try {
                const int32_t effective = TextToBranchNumber(cod.stored);
                report.storeCode = FilialToLojasLeram(effective);
                if (effective != report.logicalBranch)
                    Warn(file.name, cod.section, cod.key,
                         Fill(admin_messages::kStoreCodeOfAnotherBranch,
                              {std::to_string(effective), std::to_string(report.logicalBranch)}));
            } catch (const std::exception& e) {
                report.storeCodeError = Message(e);
                Warn(file.name, cod.section, cod.key,
                     Fill(admin_messages::kNoStoreCodeEveryRunStops, {report.storeCodeError}));
            }
        }
        report.files.push_back(file);
    }

    void ConnectionConf() {
        // Depends on SistemaQor having set storeCodeFromFile: when the code comes from the file, a
        // missing connection file gets the milder warning.
        TShownFile file{TConnectionInfo::kFileName, TConnectionInfo::ConnectionConfFileName(), false, {}};
        file.exists = FileExists(file.path);
        if (!file.exists)
            Warn(file.name, "", "",
                 report.storeCodeFromFile ? admin_messages::kNoConnectionFileNotNeeded
                                          : admin_messages::kNoConnectionFile);
        const TProfileReader reader(file.path);
        // The general keys are shown first, then the link keys.
        std::vector<const char*> keys(std::begin(conf_keys::kAll), std::end(conf_keys::kAll));
        keys.insert(keys.end(), std::begin(conf_keys::kLink), std::end(conf_keys::kLink));
        for (const char* key : keys) {
            TShownValue v;
            v.section = conf_keys::kSection;
            v.key = key;
            // kAbsent as the default tells an absent key apart from an empty one.
            const std::string raw = reader.ReadString(v.section, key, kAbsent);
            v.present = raw != kAbsent;
            v.stored = v.present ? raw : std::string();
            v.secret = v.key == conf_keys::kSenha;
            const bool integer = v.key == conf_keys::kCodFisica;
            // The value comes through TConnectionInfo's own readers, as an integer for the
            // physical code and as text otherwise, so it shows what the connection code gets.
            v.value = integer ? std::to_string(TConnectionInfo::ReadConfInteger(reader, key, 0))
                              : TConnectionInfo::ReadConfText(reader, key);
            const bool ofTheLink = std::find_if(std::begin(conf_keys::kLink), std::end(conf_keys::kLink),
                                                [&](const char* k) { return v.key == k; }) != std::end(conf_keys::kLink);
            // Stored values are hex text. Decoding here only looks for faults: an odd digit count,
            // an integer key that decodes to no number, or text that is not hex at all.
            if (!v.stored.empty()) {
                try {
                    const std::string decoded = HexToText(v.stored);
                    if (v.stored.size() % 2 != 0)
                        Warn(file.name, v.section, key,
                             ofTheLink ? admin_messages::kLinkValueOddHexDigits : admin_messages::kOddHexDigits);
                    int32_t number = 0;
                    if (integer && !TryStrToInt(decoded, number))
                        Warn(file.name, v.section, key, Fill(admin_messages::kDecodesToNoInteger, {Quoted(decoded)}));
                } catch (const std::exception&) {
                    // A link key that is not hex is listed and warned, then skips the localhost
                    // and port checks.
                    if (ofTheLink) {
                        Warn(file.name, v.section, key, Fill(admin_messages::kLinkValueNotHex, {Quoted(v.stored)}));
                        file.values.push_back(v);
                        continue;
                    }
                    // Other keys are warned with what they read as, zero or empty, and the
                    // password's text is hidden.
                    Warn(file.name, v.section, key,
                         Fill(admin_messages::kNotHex,
                              {v.secret ? std::string(admin_messages::kSecretValue) : Quoted(v.stored),
                               integer ? admin_messages::kReadsAsZero : admin_messages::kReadsAsEmpty}));
                }
            }
            // A database address of localhost, in any letter case, is warned as replaced.
            if (v.key == conf_keys::kDatabaseIP && LowerCase(v.value) == "localhost")
                Warn(file.name, v.section, key, admin_messages::kLocalhostReplaced);
            if (v.key == conf_keys::kPorta) PortWarning(file.name, v);
            file.values.push_back(v);
        }
        // TLS values are read through the same readers as the values shown above.
        const TTlsSettings tls = TlsSettingsFromValues(
            TConnectionInfo::ReadConfText(reader, conf_keys::kTls), TConnectionInfo::ReadConfText(reader, conf_keys::kTlsCa),
            TConnectionInfo::ReadConfText(reader, conf_keys::kTlsCert),
            TConnectionInfo::ReadConfText(reader, conf_keys::kTlsKey), "");
        TlsWarning(file.name, conf_keys::kSection, conf_keys::kTls, tls);
        report.files.push_back(file);
    }

private:
    // Appends the key's entry, using the setting's default when the key is absent, with value
    // equal to stored. The returned reference holds only until the next push into file.values.
    const TShownValue& Read(TShownFile& file, const TSettingKey& setting) {
        TShownValue v;
        v.section = setting.section;
        v.key = setting.key;
        const std::string raw = TConfigSistemaQOR::ReadSetting(setting.section, setting.key, kAbsent);
        v.present = raw != kAbsent;
        v.stored = v.present ? raw : std::string(setting.defaultValue);
        v.value = v.stored;
        file.values.push_back(v);
        return file.values.back();
    }

    // A port that is no port stops every connect on that link.
    void PortWarning(const std::string& file, const TShownValue& v) {
        int32_t port = 0;
        // Empty values pass; only nonempty text that ReadPort rejects is warned.
        if (v.value.empty() || ReadPort(v.value, port)) return;
        Warn(file, v.section, v.key, Fill(admin_messages::kNotAPort, {Quoted(v.value)}));
    }

    // A mode the program does not know stops every connect on that link; files without a mode
    // ask for verify.
    void TlsWarning(const std::string& file, const std::string& section, const std::string& key, const TTlsSettings& tls) {
        // Any fault gives the same warning, without the fault's own text.
        if (!tls.fault.empty()) Warn(file, section, key, admin_messages::kUnknownTlsModeShown);
    }

    void Warn(const std::string& file, const std::string& section, const std::string& key, const std::string& text) {
        report.warnings.push_back({file, section, key, text});
    }

    bool reveal_;
};

// A file-level warning shows just the file name; a keyed one adds " [section] key".
std::string Where(const TWarning& w) {
    std::string where = w.file;
    if (!w.section.empty()) where += " [" + w.section + "] " + w.key;
    return where;
}

// Values are grouped by section, then key, and converted from Windows-1252 to UTF-8. Secret values
// show the mask in both stored and value unless reveal is set.
nlohmann::json ToJson(const TSettingsReport& report, bool reveal) {
    nlohmann::json files = nlohmann::json::array();
    for (const TShownFile& f : report.files) {
        nlohmann::json values = nlohmann::json::object();
        for (const TShownValue& v : f.values) {
            const bool hide = v.secret && !reveal;
            nlohmann::json& section = values[Utf8FromWindows1252(v.section)];
            section[Utf8FromWindows1252(v.key)] = {
                {"present", v.present},
                {"stored", hide ? admin_messages::kMask : Utf8FromWindows1252(v.stored)},
                {"value", hide ? admin_messages::kMask : Utf8FromWindows1252(v.value)},
            };
        }
        files.push_back({{"name", f.name}, {"path", Utf8FromSystemText(f.path)}, {"exists", f.exists},
                         {"values", values}});
    }
    // Branch, code and error stay null unless the store code comes from the file; then exactly one
    // of code and error is set.
    nlohmann::json store = {{"source", report.storeCodeFromFile ? "file" : "server"},
                            {"branch", nullptr}, {"code", nullptr}, {"error", nullptr}};
    if (report.storeCodeFromFile) {
        store["branch"] = Utf8FromWindows1252(report.effectiveBranch);
        if (report.storeCode) store["code"] = Utf8FromWindows1252(*report.storeCode);
        else store["error"] = report.storeCodeError;
    }
    nlohmann::json warnings = nlohmann::json::array();
    for (const TWarning& w : report.warnings)
        warnings.push_back({{"file", w.file}, {"section", w.section}, {"key", w.key}, {"message", w.message}});
    return {{"files", files}, {"logical_branch", report.logicalBranch}, {"store_code", store},
            {"warnings", warnings}};
}

// Labels are padded to 30 columns, and std::left stays set on out afterwards.
void PrintText(const TSettingsReport& report, bool reveal, std::ostream& out) {
    for (const TShownFile& f : report.files) {
        out << Fill(admin_messages::kShownFile, {f.name, Utf8FromSystemText(f.path), f.exists ? "" : admin_messages::kMissing});
        for (const TShownValue& v : f.values) {
            const std::string label = "[" + v.section + "] " + v.key;
            out << "  " << std::left << std::setw(30) << label << ' ';
            if (v.secret && !reveal) out << admin_messages::kMask;
            else out << Quoted(v.value);
            // Values that fall back to a default get a marker after them.
            if (!v.present) out << admin_messages::kDefaultValue;
            out << '\n';
        }
    }
    out << Fill(admin_messages::kLogicalBranch, {std::to_string(report.logicalBranch)});
    if (report.storeCodeFromFile) {
        out << Fill(admin_messages::kStoreCodeFromFileShown, {TConfigSistemaQOR::kFileName, Quoted(report.effectiveBranch)});
        if (report.storeCode) out << Quoted(*report.storeCode) << '\n';
        else out << Fill(admin_messages::kNoStoreCodeShown, {report.storeCodeError});
    } else {
        out << admin_messages::kStoreCodeFromServerShown;
    }
    // Without warnings, one line says so and nothing follows it.
    if (report.warnings.empty()) {
        out << admin_messages::kNoWarnings;
        return;
    }
    out << admin_messages::kWarnings;
    for (const TWarning& w : report.warnings) out << Fill(admin_messages::kWarningShown, {Where(w), w.message});
}

}  // namespace

// The order matters: ConnectionConf reads storeCodeFromFile, which SistemaQor sets.
TSettingsReport InspectSettings(bool reveal) {
    TInspector inspector(reveal);
    inspector.SistemaQor();
    inspector.ConnectionConf();
    return inspector.report;
}

CLI::App* AddShowOptions(CLI::App& app, TShowOptions& options) {
    CLI::App* command = app.add_subcommand("show", admin_messages::kShowHelp);
    command->add_option("DIR", options.directory, admin_messages::kDirectoryHelp)->required();
    command->add_flag("--json", options.json, admin_messages::kJsonHelp);
    command->add_flag("--reveal", options.reveal, admin_messages::kRevealHelp);
    return command;
}

// An unreadable settings directory ends the command before any inspection. Text is printed only
// without --json; the document is filled either way.
int ShowSettingsFiles(const TShowOptions& options, TConsole& console, TDocument& document) {
    TSettingsDirectory directory(options.directory);
    RequireReadableSettings(directory);
    const TSettingsReport report = InspectSettings(options.reveal);
    document.branch = report.logicalBranch;
    document.result = "shown";
    document.details = ToJson(report, options.reveal);
    if (!options.json) PrintText(report, options.reveal, console.out);
    return kExitDone;
}

}  // namespace tarvik::admin
