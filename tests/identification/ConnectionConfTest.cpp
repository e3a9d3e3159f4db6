// Decoding of connection.conf: the hex form of its values and what each key loads into.

#include <gtest/gtest.h>

#include <optional>

#include "identification/UConnectionInfoClass.h"
#include "platform/Errors.h"
#include "tests/identification/IdentificationSupport.h"
#include "tests/support/ScopedWorkingDirectory.h"
#include "tests/support/ThrowsExactly.h"

namespace tarvik {
namespace {

using test::ThrowsExactly;

struct THexCase {
    const char* name;
    std::string text;
    std::string decoded;
};

void PrintTo(const THexCase& c, std::ostream* out) { *out << c.name; }

class HexToTextDecodes : public ::testing::TestWithParam<THexCase> {};

TEST_P(HexToTextDecodes, EveryPairBecomesOneByte) { EXPECT_EQ(HexToText(GetParam().text), GetParam().decoded); }

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToTextDecodes,
    ::testing::Values(THexCase{"Empty", "", ""}, THexCase{"UpperDigits", "6C6F63616C686F7374", "localhost"},
                      THexCase{"LowerDigits", "6c6f63616c686f7374", "localhost"},
                      THexCase{"MixedDigits", "6C6f", "lo"},
                      THexCase{"OddLastDigitIgnored", "6C6F63616C686F73745", "localhost"},
                      THexCase{"OddLastCharacterNotCheckedEither", "41Z", "A"},
                      THexCase{"HighBytesKept", "E7E380FF", "\xE7\xE3\x80\xFF"},
                      THexCase{"ZeroByteKept", "410042", std::string("A\0B", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexToText, APairThatIsNotTwoHexDigitsFailsTheWholeText) {
    for (const std::string text : {"6C6F6Z", "G0", " 41", "41 42", "+1", "4-"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ThrowsExactly<EConvertError>([&] { HexToText(text); },
                                                 "'" + text + "' is not a valid hexadecimal text"));
    }
}

// The encoder the writers use: upper-case pairs, every byte kept; HexToText takes it back.
TEST(TextToHex, EveryByteBecomesTwoUpperCaseDigits) {
    const THexCase cases[] = {
        {"Empty", "", ""},
        {"Ascii", "6C6F63616C686F7374", "localhost"},
        {"HighBytes", "E7E380FF", "\xE7\xE3\x80\xFF"},
        {"ZeroByte", "410042", std::string("A\0B", 3)},
        {"BlankAndEquals", "7020773D", "p w="},
    };
    for (const THexCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextToHex(c.decoded), c.text);
        EXPECT_EQ(HexToText(TextToHex(c.decoded)), c.decoded);
    }
}

// What LoadConnectionConf leaves in the members.
struct TLoaded {
    std::string macAdress;
    // Zero is what a missing CodFisica key, or one that cannot be read as an integer, leaves after
    // loading, as the cases below expect.
    int32_t codFisica = 0;
    std::string databaseIP;
    std::string databasename;
    std::string usuario;
    std::string senha;
    std::string name;
    std::string cnpj;
};

// Compares member by member so that one EXPECT_EQ checks a whole load at once.
bool operator==(const TLoaded& a, const TLoaded& b) {
    return a.macAdress == b.macAdress && a.codFisica == b.codFisica && a.databaseIP == b.databaseIP &&
           a.databasename == b.databasename && a.usuario == b.usuario && a.senha == b.senha && a.name == b.name &&
           a.cnpj == b.cnpj;
}

// Prints every member, the password included, so a failed EXPECT_EQ shows which value differs.
std::ostream& operator<<(std::ostream& out, const TLoaded& v) {
    return out << "{MacAdress=" << v.macAdress << " CodFisica=" << v.codFisica << " DatabaseIP=" << v.databaseIP
               << " Databasename=" << v.databasename << " Usuario=" << v.usuario << " Senha=" << v.senha
               << " Name=" << v.name << " Cnpj=" << v.cnpj << "}";
}

// Writes connection.conf only when contents are given, so std::nullopt tests a missing file. The
// executable directory points at the temporary directory for this scope, and a fresh
// TConnectionInfo loads from there. Locals are destroyed in reverse order, so that redirection
// ends before dir goes.
TLoaded Load(const std::optional<std::string>& fileContents) {
    test::TTempDir dir;
    if (fileContents) dir.Write("connection.conf", *fileContents);
    test::TScopedExecutableDirectory executableDir(dir.Path());
    TConnectionInfo info;
    info.LoadConnectionConf();
    return {info.GetMacAdress(), info.GetCodFisica(), info.GetDatabaseIPAsStored(), info.GetDatabasename(),
            info.GetUsuario(),   info.GetSenha(),     info.GetName(),               info.GetCnpj()};
}

// Every key with a readable value, mostly encoded by TextToHex. Usuario is written by hand in
// lower-case digits to check that those decode too.
const test::TConfEntries kFullConf = {
    {"MacAdress", TextToHex("00-1A-2B-3C-4D-5E")}, {"CodFisica", TextToHex("12")},
    {"DatabaseIP", TextToHex("LocalHost")},        {"Databasename", TextToHex("gestao")},
    {"Usuario", "7573756172696f"},                  // lower-case digits
    {"Senha", TextToHex("p\xE1ss w=rd")},          // Windows-1252 byte, blank and '=' kept
    {"Name", TextToHex("Filial S\xE3o Jo\xE3o")},  {"Cnpj", TextToHex("12.345.678/0001-99")}};

// What kFullConf must load into, in TLoaded's member order. CodFisica's text "12" becomes the
// integer 12.
const TLoaded kFullLoaded = {"00-1A-2B-3C-4D-5E", 12,        "LocalHost",         "gestao",
                             "usuario",           "p\xE1ss w=rd", "Filial S\xE3o Jo\xE3o", "12.345.678/0001-99"};

// Returns a copy of kFullConf with the stored value of key replaced. A key not in kFullConf adds
// no entry, so the copy is unchanged.
test::TConfEntries With(const std::string& key, const std::string& storedValue) {
    test::TConfEntries entries = kFullConf;
    for (auto& [k, v] : entries)
        if (k == key) v = storedValue;
    return entries;
}

TEST(LoadConnectionConf, ReadsEveryKeyDecoded) { EXPECT_EQ(Load(test::ConnectionConfText(kFullConf)), kFullLoaded); }

// The program's own writer: every key in the order given, hex-encoded, CR LF; a key left out
// is not written and reads as empty.
TEST(ConnectionConfText, IsReadBackAsWritten) {
    // The writer puts keys in the order given, not in conf_keys order.
    const std::string text = TConnectionInfo::ConnectionConfText({{conf_keys::kDatabaseIP, "10.0.0.5"},
                                                                  {conf_keys::kCodFisica, "12"},
                                                                  {conf_keys::kSenha, "p\xE1ss w=rd"}});
    EXPECT_EQ(text, "[connection]\r\nDatabaseIP=31302E302E302E35\r\nCodFisica=3132\r\nSenha=70E1737320773D7264\r\n");
    // Keys that were not written load as empty text or zero.
    TLoaded expected;
    expected.databaseIP = "10.0.0.5";
    expected.codFisica = 12;
    expected.senha = "p\xE1ss w=rd";
    EXPECT_EQ(Load(text), expected);

    // Writes every key in conf_keys::kAll with the value "v-" plus the key name. CodFisica's value
    // is not an integer, so it is not checked below.
    std::vector<TProfileEntry> all;
    for (const char* key : conf_keys::kAll) all.push_back({key, std::string("v-") + key});
    const TLoaded every = Load(TConnectionInfo::ConnectionConfText(all));
    EXPECT_EQ(every.macAdress, "v-MacAdress");
    EXPECT_EQ(every.databaseIP, "v-DatabaseIP");
    EXPECT_EQ(every.databasename, "v-Databasename");
    EXPECT_EQ(every.usuario, "v-Usuario");
    EXPECT_EQ(every.senha, "v-Senha");
    EXPECT_EQ(every.name, "v-Name");
    EXPECT_EQ(every.cnpj, "v-Cnpj");
}

TEST(LoadConnectionConf, MissingFileOrSectionGivesEmptyValues) {
    // A missing file loads nothing and leaves every member at its default.
    EXPECT_EQ(Load(std::nullopt), TLoaded{});
    std::string otherSection = test::ConnectionConfText(kFullConf);
    // The first 12 characters are "[connection]"; renaming the section hides every key in it.
    otherSection.replace(0, 12, "[conexao]");
    EXPECT_EQ(Load(otherSection), TLoaded{});
}

// Dropping any single key clears only its own member, checked for each key of kFullConf in turn.
TEST(LoadConnectionConf, EachMissingKeyAloneIsEmpty) {
    for (size_t i = 0; i < kFullConf.size(); ++i) {
        test::TConfEntries entries = kFullConf;
        const std::string key = entries[i].first;
        // The index is cast to std::ptrdiff_t because iterator arithmetic takes a signed offset.
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        SCOPED_TRACE(key);
        TLoaded expected = kFullLoaded;
        if (key == "MacAdress") expected.macAdress.clear();
        if (key == "CodFisica") expected.codFisica = 0;
        if (key == "DatabaseIP") expected.databaseIP.clear();
        if (key == "Databasename") expected.databasename.clear();
        if (key == "Usuario") expected.usuario.clear();
        if (key == "Senha") expected.senha.clear();
        if (key == "Name") expected.name.clear();
        if (key == "Cnpj") expected.cnpj.clear();
        EXPECT_EQ(Load(test::ConnectionConfText(entries)), expected);
    }
}

// One stored value for one key. expectedText applies to text keys and expectedInteger to
// CodFisica; the other field is ignored.
struct TValueCase {
    const char* name;
    std::string key;
    std::string stored;
    std::string expectedText;  // for text keys
    int32_t expectedInteger;   // for CodFisica
};

void PrintTo(const TValueCase& c, std::ostream* out) { *out << c.name; }

class LoadConnectionConfValue : public ::testing::TestWithParam<TValueCase> {};

// One damaged or unusual value changes that value only.
TEST_P(LoadConnectionConfValue, AffectsOnlyItsOwnKey) {
    const TValueCase& c = GetParam();
    TLoaded expected = kFullLoaded;
    // Only these five keys are mapped. A case naming any other key would expect kFullLoaded
    // unchanged.
    if (c.key == "CodFisica") expected.codFisica = c.expectedInteger;
    if (c.key == "DatabaseIP") expected.databaseIP = c.expectedText;
    if (c.key == "Usuario") expected.usuario = c.expectedText;
    if (c.key == "Senha") expected.senha = c.expectedText;
    if (c.key == "Cnpj") expected.cnpj = c.expectedText;
    EXPECT_EQ(Load(test::ConnectionConfText(With(c.key, c.stored))), expected);
}

// An odd digit count drops the last digit. A bad pair or an inner blank empties the value instead
// of throwing, and surrounding double quotes are stripped. CodFisica takes a sign, leading blanks,
// and $ or 0x hex, up to 2147483647. Above that, non-numbers, a trailing blank or undecodable hex
// give 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadConnectionConfValue,
    ::testing::Values(
        TValueCase{"OddDigitCount", "DatabaseIP", "6C6F63616C686F73745", "localhost", 0},
        TValueCase{"BadPairEmptiesTheValue", "Usuario", "6C6F6Z", "", 0},
        TValueCase{"BlankInsidePairs", "Senha", "41 42", "", 0},
        TValueCase{"PresentButEmpty", "Cnpj", "", "", 0},
        TValueCase{"QuotedValue", "Usuario", "\"6C6F\"", "lo", 0},
        TValueCase{"IntegerNegative", "CodFisica", TextToHex("-7"), "", -7},
        TValueCase{"IntegerLeadingBlanks", "CodFisica", TextToHex("  42"), "", 42},
        TValueCase{"IntegerHexDollar", "CodFisica", TextToHex("$1F"), "", 31},
        TValueCase{"IntegerHex0x", "CodFisica", TextToHex("0x10"), "", 16},
        TValueCase{"IntegerLargest", "CodFisica", TextToHex("2147483647"), "", 2147483647},
        TValueCase{"IntegerOutOfRange", "CodFisica", TextToHex("2147483648"), "", 0},
        TValueCase{"IntegerNotANumber", "CodFisica", TextToHex("abc"), "", 0},
        TValueCase{"IntegerTrailingBlank", "CodFisica", TextToHex("12 "), "", 0},
        TValueCase{"IntegerBadHex", "CodFisica", "3Z", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The link's port and TLS are never let fall to a default: a value written in plain text
// instead of hex, or a port out of range, stops the identification link before it connects,
// naming the key (the link would otherwise go in clear, or to another port).
TEST(LoadConnectionConf, APortOrTlsValueThatCannotBeReadStopsTheLinkNamingItsKey) {
    // Plain-text values that are not hex for Tls, TlsCa and Porta, plus two Porta values that
    // decode but are rejected as ports. The message quotes the stored or decoded text and names
    // the file, section and key.
    const struct {
        const char* key;
        std::string stored;
        std::string error;
    } cases[] = {
        {"Tls", "required",
         "'required' is not a value of this file, which keeps its values in hex (connection.conf [connection] Tls)"},
        {"Tls", "verify",
         "'verify' is not a value of this file, which keeps its values in hex (connection.conf [connection] Tls)"},
        {"TlsCa", "/etc/ca.pem",
         "'/etc/ca.pem' is not a value of this file, which keeps its values in hex (connection.conf [connection] TlsCa)"},
        {"Tls", "1", "'1' is not a value of this file, which keeps its values in hex (connection.conf [connection] Tls)"},
        {"Porta", "5", "'5' is not a value of this file, which keeps its values in hex (connection.conf [connection] Porta)"},
        {"Porta", "port",
         "'port' is not a value of this file, which keeps its values in hex (connection.conf [connection] Porta)"},
        {"Porta", TextToHex("70000"), "'70000' is not a port (connection.conf [connection] Porta)"},
        {"Porta", TextToHex("0"), "'0' is not a port (connection.conf [connection] Porta)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        test::TTempDir dir;
        test::TConfEntries entries = kFullConf;
        // The case is appended to the full configuration so that every other key stays readable.
        entries.push_back({c.key, c.stored});
        dir.Write("connection.conf", test::ConnectionConfText(entries));
        test::TScopedExecutableDirectory executableDir(dir.Path());
        TConnectionInfo info;
        // Loading does not throw on these values; the error only appears when GetConnection is
        // called.
        info.LoadConnectionConf();
        EXPECT_TRUE(ThrowsExactly<EConvertError>([&info] { info.GetConnection(); }, c.error));
    }
}

// A connection.conf in the working directory is ignored; only the one beside the executable
// counts.
TEST(ConnectionConfFileName, IsBesideTheExecutableNotInTheWorkingDirectory) {
    test::TTempDir executableDir, workingDir;
    test::TScopedExecutableDirectory scopedExecutable(executableDir.Path());
    test::TScopedWorkingDirectory scopedWorking(workingDir.Path());
    workingDir.Write("connection.conf", test::ConnectionConfText(kFullConf));
    // The expected name is Path() with "connection.conf" appended directly, so Path() must end
    // with a separator.
    EXPECT_EQ(TConnectionInfo::ConnectionConfFileName(), executableDir.Path() + "connection.conf");
    TConnectionInfo info;
    info.LoadConnectionConf();
    // Nothing was written beside the executable, so the database name loads empty.
    EXPECT_EQ(info.GetDatabasename(), "");
}

TEST(GetConnectionInfo, LoadsOnFirstUseAndKeepsItsValues) {
    // Releases any instance left by an earlier test, so the first GetConnectionInfo call below
    // loads from this directory.
    ReleaseConnectionInfo();
    test::TTempDir dir;
    test::TScopedExecutableDirectory executableDir(dir.Path());
    const std::string path = dir.Write("connection.conf", test::ConnectionConfText(kFullConf));
    TConnectionInfo& first = GetConnectionInfo();
    EXPECT_EQ(first.GetUsuario(), "usuario");
    // Read once: a changed file is not seen by the same instance.
    dir.Write("connection.conf", test::ConnectionConfText(With("Usuario", TextToHex("outro"))));
    // Later calls return the very same instance, not a reloaded copy.
    EXPECT_EQ(&GetConnectionInfo(), &first);
    EXPECT_EQ(GetConnectionInfo().GetUsuario(), "usuario");
    ReleaseConnectionInfo();
    // After a release, the next call builds a new instance and reads the file again, now with the
    // changed Usuario.
    EXPECT_EQ(GetConnectionInfo().GetUsuario(), "outro");
    // Released again so later tests do not inherit this instance or its temporary directory's
    // values.
    ReleaseConnectionInfo();
}

}  // namespace
}  // namespace tarvik
