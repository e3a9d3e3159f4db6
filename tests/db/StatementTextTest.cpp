/*
 * Tests how statement text is prepared for sending: PrepareStatementText trims blanks and control
 * characters from both ends and turns each run of blanks outside a quoted stretch into one space,
 * and BeginsWithSelect checks a statement's first word. Single quotes, double quotes and
 * backquotes each open a stretch that only their own kind closes. Inside it, blanks and the other
 * two quote kinds are plain. A backslash escapes the next character, except inside backquotes or
 * under TQuoting::NoBackslashEscapes.
 */
#include "db/StatementText.h"

#include <gtest/gtest.h>

namespace tarvik {
namespace {

// One case: name becomes the test's name, text is the input, and sent is the output expected under
// the default backslash rule.
struct TSendingCase {
    const char* name;
    std::string text;
    std::string sent;
};

class SendingRuleTest : public ::testing::TestWithParam<TSendingCase> {};

// The one-argument call is the default rule, where a backslash escapes the character after it.
TEST_P(SendingRuleTest, SendsTheNormalisedText) { EXPECT_EQ(PrepareStatementText(GetParam().text), GetParam().sent); }

// The lambda names each instance after its case, so every name must be a distinct identifier. For
// example, "Select *  from\t\tt \r\n where" loses its runs of blanks and line breaks, while "x  'a
// \t\r\nb'  y" keeps everything between its quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendingRuleTest,
    ::testing::Values(
        TSendingCase{"StatementLineEnd", "Select produto_id from produto\r\n", "Select produto_id from produto"},
        TSendingCase{"ControlCharactersAtBothEnds", std::string("\x01\x1f \tSELECT 1\x0b\x00", 12), "SELECT 1"},
        TSendingCase{"RunsOfBlanksBecomeOne", "Select *  from\t\tt \r\n where\n\na = 1",
                     "Select * from t where a = 1"},
        TSendingCase{"OtherControlCharactersInsideStay", "a\x0b\x0c b", "a\x0b\x0c b"},
        TSendingCase{"BlanksInsideSingleQuotesStay", "x  'a  \t\r\nb'  y", "x 'a  \t\r\nb' y"},
        TSendingCase{"BlanksInsideDoubleQuotesStay", "x  \"a  b\"  y", "x \"a  b\" y"},
        TSendingCase{"OtherQuoteInsideIsPlain", "x  'a \"  b'  \"c  'd\"  y", "x 'a \"  b' \"c  'd\" y"},
        TSendingCase{"EscapedQuoteDoesNotClose", "v('O\\'B  x')  z", "v('O\\'B  x') z"},
        TSendingCase{"QuoteAfterBackslashOutsideDoesNotOpen", "a \\'  b", "a \\' b"},
        TSendingCase{"EscapedBackslashBeforeClosingQuote", "('x\\\\', 'a  b')  z", "('x\\\\', 'a  b') z"},
        TSendingCase{"DoubledQuoteReopens", "'it''s  x'  y", "'it''s  x' y"},
        TSendingCase{"UnterminatedQuoteKeepsTheRest", "a  'b   c", "a 'b   c"},
        // Names in backquotes: a quote inside one is a plain character, and so is a backslash.
        TSendingCase{"QuoteInsideBackquotesIsPlain", "(`o'bs`, `x`)  VALUES  ('a  b')", "(`o'bs`, `x`) VALUES ('a  b')"},
        TSendingCase{"DoubleQuoteInsideBackquotes", "(`o\"bs`)  VALUES  ('a  b')", "(`o\"bs`) VALUES ('a  b')"},
        TSendingCase{"BackslashInsideBackquotesIsPlain", "(`a\\`)  VALUES  ('x  y')", "(`a\\`) VALUES ('x  y')"},
        TSendingCase{"DoubledBackquoteReopens", "(`a``'b  c`)  VALUES  ('d  e')", "(`a``'b  c`) VALUES ('d  e')"},
        TSendingCase{"BlanksInsideBackquotesStay", "(`min   qty`)  x", "(`min   qty`) x"},
        TSendingCase{"BackquoteInsideQuotesIsPlain", "('a`  b')  c", "('a`  b') c"},
        TSendingCase{"HighBytesAreNotBlanks", "\xe9  \xa0x", "\xe9 \xa0x"},
        TSendingCase{"OnlyBlanks", " \r\n\t ", ""},
        TSendingCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<TSendingCase>& info) { return std::string(info.param.name); });

// Where the server takes a backslash as a plain character, a value ending in one closes its
// stretch there, and the blanks of the next value stay as they are.
TEST(SendingRuleTest, WithoutBackslashEscapesABackslashIsPlain) {
    // In C++ the value is 'C:\'. Here the quote after the backslash closes it, so 'a  b' is a new
    // stretch that keeps its two blanks, and only the blanks before z collapse.
    const std::string text = "VALUES ('C:\\', 'a  b')  z";
    EXPECT_EQ(PrepareStatementText(text, TQuoting::NoBackslashEscapes), "VALUES ('C:\\', 'a  b') z");
    // Outside quotes too, the backslash is plain. The quote after it opens a stretch that runs to
    // the quote after b, so the two blanks inside stay.
    EXPECT_EQ(PrepareStatementText("a \\'  b'  c", TQuoting::NoBackslashEscapes), "a \\'  b' c");
}

// Leading line breaks and blanks are skipped and letter case is ignored. All six letters must be
// present, so "SELEC" and an empty text are both false.
TEST(BeginsWithSelectTest, LetterCaseAndLeadingBlanks) {
    EXPECT_TRUE(BeginsWithSelect("Select produto_id from produto\r\n"));
    EXPECT_TRUE(BeginsWithSelect("\r\n  sElEcT 1"));
    EXPECT_FALSE(BeginsWithSelect("SHOW TABLES"));
    EXPECT_FALSE(BeginsWithSelect("SELEC"));
    EXPECT_FALSE(BeginsWithSelect(""));
}

}  // namespace
}  // namespace tarvik
