// A field's value as text: read from a server, set by the run, written into an INSERT.
#include "db/ValueText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Errors.h"
#include "tests/support/ThrowsExactly.h"

namespace tarvik {
namespace {

using K = TFieldKind;
using test::ThrowsExactly;

// Only an optional minus and decimal digits within signed 32 bits give a number. Anything else
// gives 0 and raises no error: an empty text, a leading blank, a trailing letter, a fraction, or
// 2147483648, one past INT32_MAX.
TEST(IntegerValueOfTest, DecimalWithin32BitsElseZero) {
    EXPECT_EQ(IntegerValueOf("12"), 12);
    EXPECT_EQ(IntegerValueOf("-2147483648"), INT32_MIN);
    EXPECT_EQ(IntegerValueOf("2147483647"), INT32_MAX);
    EXPECT_EQ(IntegerValueOf("2147483648"), 0);
    EXPECT_EQ(IntegerValueOf(""), 0);
    EXPECT_EQ(IntegerValueOf("12a"), 0);
    EXPECT_EQ(IntegerValueOf(" 12"), 0);
    EXPECT_EQ(IntegerValueOf("1.5"), 0);
}

// MariaDB prints the literal default of a TEXT, BLOB or JSON column in quotes, escaped with
// backslashes (also in NO_BACKSLASH_ESCAPES), and an expression default bare.
TEST(UnquoteShownDefaultTest, QuotedLiteralsAndBareExpressions) {
    EXPECT_EQ(UnquoteShownDefault("'q'"), "q");
    EXPECT_EQ(UnquoteShownDefault("'it\\'s\\\\ \"q\"'"), "it's\\ \"q\"");
    // A doubled single quote inside the quotes also reads as one quote.
    EXPECT_EQ(UnquoteShownDefault("'it''s'"), "it's");
    // The escape \n becomes a line feed, while the raw tab is kept.
    EXPECT_EQ(UnquoteShownDefault("'a\\nb\tc'"), "a\nb\tc");
    // The escaped quote does not end the literal: quote, backslash, quote, quote reads as one
    // quote character.
    EXPECT_EQ(UnquoteShownDefault("'\\''"), "'");
    EXPECT_EQ(UnquoteShownDefault("''"), "");
    // The quoted texts NULL and uuid() are literal values, unlike their bare forms below.
    EXPECT_EQ(UnquoteShownDefault("'NULL'"), "NULL");
    EXPECT_EQ(UnquoteShownDefault("'uuid()'"), "uuid()");
    // nullopt marks a bare default, which is an expression and not a literal.
    EXPECT_EQ(UnquoteShownDefault("uuid()"), std::nullopt);
    EXPECT_EQ(UnquoteShownDefault("concat('a','b')"), std::nullopt);
    EXPECT_EQ(UnquoteShownDefault("json_object('k',1)"), std::nullopt);
    // A bare NULL is also nullopt, unlike the text 'NULL'.
    EXPECT_EQ(UnquoteShownDefault("NULL"), std::nullopt);
    EXPECT_EQ(UnquoteShownDefault(""), std::nullopt);
    // An empty text and a quote with no closing quote give nullopt as well.
    EXPECT_EQ(UnquoteShownDefault("'"), std::nullopt);
}

// One AppendValueLiteral case: the field kind, its text (nullopt for SQL NULL) and the exact
// literal expected.
struct TValueCase {
    const char* name;
    TFieldKind kind;
    std::optional<std::string> text;
    std::string literal;
};

class ValueLiteralTest : public ::testing::TestWithParam<TValueCase> {};

TEST_P(ValueLiteralTest, RendersTheValue) {
    std::string out;
    // The text is set only when the case has one, so a nullopt case reaches AppendValueLiteral
    // with no text and must render as NULL.
    TInsertValue value{GetParam().kind, std::nullopt};
    if (GetParam().text) value.text = *GetParam().text;
    // AppendValueLiteral appends to out, which starts empty here, so out ends up holding just the
    // one literal.
    AppendValueLiteral(out, value);
    EXPECT_EQ(out, GetParam().literal);
}

// Examples: a Float keeps 15 significant digits, so 0.1234567890123456789 gives 0.123456789012346,
// yet the top of the double range keeps 17 so it stays in range. An integer kind whose text is not
// a number gives 0. Printable ASCII text is quoted with backslash escapes, and anything else goes
// as _latin1 hexadecimal. A DateTime at midnight drops its time, and a zero fraction is dropped. A
// date or time text that cannot be read gives DEFAULT.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueLiteralTest,
    ::testing::Values(
        TValueCase{"NullInteger", K::Integer, std::nullopt, "NULL"},
        TValueCase{"NullText", K::Text, std::nullopt, "NULL"},
        TValueCase{"Integer", K::Integer, "12", "12"},
        TValueCase{"NegativeInteger", K::Integer, "-2147483648", "-2147483648"},
        TValueCase{"IntegerFromEmptyText", K::Integer, "", "0"},
        TValueCase{"IntegerNeverCarriesText", K::Integer, "1); DROP TABLE t; --", "0"},
        TValueCase{"LargeInt", K::LargeInt, "-9223372036854775808", "-9223372036854775808"},
        TValueCase{"LargeIntNeverCarriesText", K::LargeInt, "1 OR 1", "0"},
        TValueCase{"FloatGeneralForm", K::Float, "1.50", "1.5"},
        TValueCase{"Float15Digits", K::Float, "0.1234567890123456789", "0.123456789012346"},
        TValueCase{"FloatLarge", K::Float, "1e20", "1e+20"},
        TValueCase{"FloatWhole", K::Float, "3", "3"},
        TValueCase{"FloatAtTheTopOfTheRangeStaysInIt", K::Float, "1.7976931348623157e308",
                   "1.7976931348623157e+308"},
        TValueCase{"FloatNegativeTopOfTheRange", K::Float, "-1.7976931348623157e308",
                   "-1.7976931348623157e+308"},
        TValueCase{"FloatNoNumber", K::Float, "abc", "0"},
        TValueCase{"Text", K::Text, "3", "'3'"},
        TValueCase{"TextEmpty", K::Text, "", "''"},
        TValueCase{"TextQuote", K::Text, "O'Brien", "'O\\'Brien'"},
        TValueCase{"TextEscapes", K::LongText, "e\"f'g\\h", "'e\\\"f\\'g\\\\h'"},
        TValueCase{"TextInjectionStaysData", K::Text, "x'); DROP TABLE produto; --", "'x\\'); DROP TABLE produto; --'"},
        // Anything but printable ASCII goes in hexadecimal, so that no statement holds a byte
        // that a multi-byte set on the link could join with the quote after it.
        TValueCase{"TextControlBytesAsHex", K::LongText, std::string("a\0b\nc\rd\x1a" "e\"f'g\\h\ti", 17),
                   "_latin1 X'6100620A630D641A65226627675C680969'"},
        TValueCase{"TextHighBytesAsHex", K::Text, "\xe7\xe3o", "_latin1 X'E7E36F'"},
        TValueCase{"TextGbkQuoteEaterAsHex", K::Text, "\xbf'),(99,3,0x43)-- ", "_latin1 X'BF27292C2839392C332C30783433292D2D20'"},
        TValueCase{"Bytes", K::Bytes, std::string("\x00\xff", 2), "_latin1 X'00FF'"},
        TValueCase{"Date", K::Date, "2024-02-29", "'2024-02-29'"},
        TValueCase{"DateFromDateTime", K::Date, "2024-02-29 10:11:12", "'2024-02-29'"},
        TValueCase{"DateEmptyIsZero", K::Date, "", "'0000-00-00'"},
        TValueCase{"DateTime", K::DateTime, "2024-02-29 10:11:12", "'2024-02-29 10:11:12'"},
        TValueCase{"DateTimeAtMidnight", K::DateTime, "2024-02-29 00:00:00", "'2024-02-29'"},
        TValueCase{"DateTimeZero", K::DateTime, "", "'0000-00-00'"},
        TValueCase{"DateTimeZeroDateWithTime", K::DateTime, "10:11:12", "'0000-00-00 10:11:12'"},
        TValueCase{"DateTimeFractionKept", K::DateTime, "2024-02-29 10:11:12.5", "'2024-02-29 10:11:12.5'"},
        TValueCase{"DateTimeZeroFractionLeftOut", K::DateTime, "2024-02-29 10:11:12.000", "'2024-02-29 10:11:12'"},
        TValueCase{"DateTimeFractionAtMidnight", K::DateTime, "2024-02-29 00:00:00.5", "'2024-02-29 00:00:00.5'"},
        TValueCase{"TimeFractionKept", K::Time, "-838:59:58.99", "'-838:59:58.99'"},
        TValueCase{"DateFractionOfNoMatter", K::Date, "2024-02-29 10:11:12.5", "'2024-02-29'"},
        TValueCase{"TimeFractionNoDigits", K::Time, "10:11:12.x", "DEFAULT"},
        TValueCase{"Time", K::Time, "10:11:12", "'10:11:12'"},
        TValueCase{"TimeLongAndNegative", K::Time, "-838:59:59", "'-838:59:59'"},
        TValueCase{"TimeOneDigitHour", K::Time, "1:02:03", "'01:02:03'"},
        TValueCase{"TimeEmptyIsZero", K::Time, "", "'00:00:00'"},
        TValueCase{"DateTimeExpressionDefault", K::DateTime, "current_timestamp()", "DEFAULT"},
        TValueCase{"DateNoDate", K::Date, "2024-2-29", "DEFAULT"},
        // Unsigned and 64-bit defaults beyond the field's own range keep their digits.
        TValueCase{"IntegerBeyond32Bits", K::Integer, "3000000000", "3000000000"},
        TValueCase{"IntegerBelow32Bits", K::Integer, "-3000000000", "-3000000000"},
        TValueCase{"LargeIntBeyond64Bits", K::LargeInt, "18446744073709551615", "18446744073709551615"}),
    [](const ::testing::TestParamInfo<TValueCase>& info) { return std::string(info.param.name); });

// When the third member is set, the literal is DEFAULT whether the text is "5" or absent. Both
// calls append to the same out with nothing between them.
TEST(ValueLiteralTest, ServerDefaultIsDefaultWhateverTheValue) {
    std::string out;
    AppendValueLiteral(out, {K::Integer, "5", true});
    AppendValueLiteral(out, {K::Text, std::nullopt, true});
    EXPECT_EQ(out, "DEFAULTDEFAULT");
}

// Where the server reads a backslash as a plain character, only the quote is doubled.
struct TNoEscapesCase {
    // One case under NoBackslashEscapes: the text and the literal expected for every text-taking
    // kind.
    const char* name;
    std::string text;
    std::string literal;
};

class NoBackslashEscapesLiteralTest : public ::testing::TestWithParam<TNoEscapesCase> {};

TEST_P(NoBackslashEscapesLiteralTest, RendersTheValue) {
    // Text, LongText and Bytes must all give the same literal.
    for (const K kind : {K::Text, K::LongText, K::Bytes}) {
        std::string out;
        AppendValueLiteral(out, {kind, GetParam().text}, TQuoting::NoBackslashEscapes);
        EXPECT_EQ(out, GetParam().literal);
    }
}

// Only a single quote is doubled, and backslashes and double quotes go raw. Control bytes, high
// bytes and NUL still force hexadecimal, so a NUL, a quote and a backslash together become
// X'6100275C'.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoBackslashEscapesLiteralTest,
    ::testing::Values(TNoEscapesCase{"Quote", "it's", "'it''s'"},
                      TNoEscapesCase{"Backslashes", "C:\\temp\\", "'C:\\temp\\'"},
                      TNoEscapesCase{"DoubleQuoteRaw", "a\"b", "'a\"b'"},
                      TNoEscapesCase{"ControlBytesAsHex", "a\nb\rc\x1a\"d", "_latin1 X'610A620D631A2264'"},
                      TNoEscapesCase{"HighBytesAsHex", "\xe7\xe3o", "_latin1 X'E7E36F'"},
                      TNoEscapesCase{"NulAsHex", std::string("a\0'\\", 4), "_latin1 X'6100275C'"}),
    [](const ::testing::TestParamInfo<TNoEscapesCase>& info) { return std::string(info.param.name); });

// What a field keeps when the run sets it, and the refusals, each with its message.
struct TSetCase {
    // kind holds a field kind and a size. With {K::Text, 3}, the text abcdef is cut to abc.
    const char* name;
    TColumnKind kind;
    std::string text;
    std::optional<std::string> kept;  // nullopt: NULL
    const char* error = nullptr;      // the EConvertError's message instead
};

class SetTextTest : public ::testing::TestWithParam<TSetCase> {};

TEST_P(SetTextTest, KeepsTheValueOrRefusesTheText) {
    const TSetCase& c = GetParam();
    // ValueOfSetText must throw EConvertError with exactly this message, naming the text and the
    // field f.
    if (c.error) {
        EXPECT_TRUE(ThrowsExactly<EConvertError>([&] { ValueOfSetText(c.kind, c.text, "f"); }, c.error));
    } else {
        EXPECT_EQ(ValueOfSetText(c.kind, c.text, "f"), c.kept);
    }
}

// Examples: " $1F" on an integer field reads as hexadecimal 1F, so it keeps 31. An empty integer
// or time gives NULL, while an empty text stays "". Float and date-time texts are kept as written.
// A LargeInt one past INT64_MAX is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetTextTest,
    ::testing::Values(
        TSetCase{"IntegerByTheIntegerTextRule", {K::Integer, 0}, " $1F", "31"},
        TSetCase{"IntegerEmptyIsNull", {K::Integer, 0}, "", std::nullopt},
        TSetCase{"IntegerNoNumber", {K::Integer, 0}, "1x", std::nullopt, "'1x' is not a valid integer value for field 'f'"},
        TSetCase{"LargeInt", {K::LargeInt, 0}, "-9223372036854775808", "-9223372036854775808"},
        TSetCase{"LargeIntBeyond64Bits", {K::LargeInt, 0}, "9223372036854775808", std::nullopt,
                 "'9223372036854775808' is not a valid integer value for field 'f'"},
        TSetCase{"FloatAsWritten", {K::Float, 0}, "1.50", "1.50"},
        TSetCase{"FloatNoNumber", {K::Float, 0}, "1,5", std::nullopt,
                 "'1,5' is not a valid floating point value for field 'f'"},
        TSetCase{"DateTimeAsWritten", {K::DateTime, 0}, "2024-02-29T10:11:12", "2024-02-29T10:11:12"},
        TSetCase{"TimeEmptyIsNull", {K::Time, 0}, "", std::nullopt},
        TSetCase{"DateNoDate", {K::Date, 0}, "29/02/2024", std::nullopt,
                 "'29/02/2024' is not a valid date and time value for field 'f'"},
        TSetCase{"TextCutToItsSize", {K::Text, 3}, "abcdef", "abc"},
        TSetCase{"TextEmptyStaysText", {K::Text, 3}, "", ""},
        TSetCase{"LongTextWhole", {K::LongText, 0}, std::string(600, 'x'), std::string(600, 'x')}),
    [](const ::testing::TestParamInfo<TSetCase>& info) { return std::string(info.param.name); });

// The integer is written in decimal. Into a size-2 text field, 1234 is cut to 12. A date field
// refuses it with the date message, naming field d.
TEST(SetIntegerTest, DecimalFormAndNoneForADateField) {
    EXPECT_EQ(ValueOfSetInteger({K::Integer, 0}, -5, "f"), "-5");
    EXPECT_EQ(ValueOfSetInteger({K::Text, 2}, 1234, "f"), "12");
    EXPECT_TRUE(ThrowsExactly<EConvertError>([] { ValueOfSetInteger({K::Date, 0}, 7, "d"); },
                                             "'7' is not a valid date and time value for field 'd'"));
}

// An integer field's value beyond 32 bits keeps its digits when read as text and refuses to be
// read as a number, which it would not be.
TEST(ReadValueTest, IntegersKeepTheirDigitsAndNeverBecomeAnotherNumber) {
    // Integer text read from the server keeps every digit beyond 32 bits, loses leading zeros
    // ("007" gives "7"), and becomes "0" when empty.
    EXPECT_EQ(ValueAsRead({K::Integer, 0}, "3000000000"), "3000000000");
    EXPECT_EQ(ValueAsRead({K::Integer, 0}, "007"), "7");
    EXPECT_EQ(ValueAsRead({K::Integer, 0}, ""), "0");
    EXPECT_EQ(IntegerOfValue({K::Integer, 0}, "-12"), -12);
    // A value beyond 32 bits is refused rather than wrapped into another number, and this message
    // names no field.
    EXPECT_TRUE(ThrowsExactly<EConvertError>([] { IntegerOfValue({K::Integer, 0}, "3000000000"); },
                                             "'3000000000' is not a valid integer value"));
    // A text field goes through the integer text rule, so $10 is hexadecimal 16. The value is
    // first cut to the field's size, so abc in a size-2 field is quoted as 'ab'.
    EXPECT_EQ(IntegerOfValue({K::Text, 10}, "$10"), 16);
    EXPECT_TRUE(ThrowsExactly<EConvertError>([] { IntegerOfValue({K::Text, 2}, "abc"); },
                                             "'ab' is not a valid integer value"));
}

}  // namespace
}  // namespace tarvik
