/*
 * Turns values held as text into what a statement carries, and back. Whole-text std::from_chars
 * and the date and time readers check integer, large-integer, float and date-time texts.
 * ValueAsRead and the ValueOfSet functions bring a value to the form its column kind holds, and
 * AppendValueLiteral writes one insert value as a literal. FloatLiteralText and CanonicalDecimal
 * decide how a float is written and whether a default as the server shows it survives being
 * written back. UnquoteShownDefault removes the quoting from such a shown default.
 */
#include "db/ValueText.h"

#include <charconv>
#include <cmath>

#include "db/Messages.h"
#include "platform/Conversions.h"
#include "platform/DateTimeText.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace tarvik {
namespace {

// Expects 0 to 99: 7 is written as "07" and 42 as "42".
void AppendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

// [-]H+:MM:SS with an optional fraction, which is kept unless it is all zeros: a TIMESTAMP(3)
// default of 03:04:05.500 is not 03:04:05.
bool ParseTime(std::string_view text, std::string& time) {
    TTimeParts parts;
    if (!ReadTimeText(text, parts)) return false;
    time.clear();
    if (parts.negative) time += '-';
    // A single hour digit is padded, so "3:04:05" becomes "03:04:05"; hours of two or more digits,
    // such as "838", stay as read.
    if (parts.hours.size() == 1) time += '0';
    time += parts.hours;
    time += ':';
    AppendTwoDigits(time, parts.minute);
    time += ':';
    AppendTwoDigits(time, parts.second);
    // ".000" is dropped; ".500" is kept whole, trailing zeros included, giving "03:04:05.500".
    if (parts.fraction.find_first_not_of('0') != std::string_view::npos) {
        time += '.';
        time += parts.fraction;
    }
    return true;
}

// A plain decimal numeral ([-+]digits[.digits]) without its sign's plus, its leading zeros and
// the trailing zeros of its fraction, so that two numerals of one value read alike; nullopt
// for any other text (an exponent included).
std::optional<std::string> CanonicalDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    // "", a lone sign or a lone "." is no numeral; "5." and ".5" pass, each with one empty part.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (c < '0' || c > '9') return std::nullopt;
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    // A zero of any form, "-0.00" included, becomes "0" without a sign. Trace: "+007.2500" gives
    // whole "7" and fraction "25", so "7.25"; "-.5" gives "-0.5".
    if (whole.empty() && fraction.empty()) return std::string("0");
    std::string canonical = negative ? "-" : "";
    canonical += whole.empty() ? std::string_view("0") : whole;
    if (!fraction.empty()) {
        canonical += '.';
        canonical += fraction;
    }
    return canonical;
}

// A text as a hexadecimal literal that names its own set: the server reads its bytes as latin1
// whatever sets the link has, and the statement stays plain ASCII.
void AppendHexLiteral(std::string& out, std::string_view text) {
    out += "_latin1 X'";
    for (const char c : text) AppendHexByte(out, static_cast<unsigned char>(c));
    out += '\'';
}

void AppendQuoted(std::string& out, std::string_view text, TQuoting quoting) {
    // Any text that is not printable ASCII goes as hex, so the quoting below only ever sees
    // printable ASCII.
    if (!IsPrintableAscii(text)) {
        AppendHexLiteral(out, text);
        return;
    }
    // Here only the single quote is doubled: it's becomes 'it''s'.
    if (quoting == TQuoting::NoBackslashEscapes) {
        AppendEnclosed(out, text, '\'');
        return;
    }
    out += '\'';
    for (const char c : text) {
        if (c == '"' || c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    out += '\'';
}

void AppendNumber(std::string& out, long long value) {
    // 24 characters hold any long long: at most 19 digits and a sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// An integer text as a number: its value when the kind holds it, its own digits when it is a
// decimal number beyond that (never another number), 0 when it is no integer at all.
void AppendIntegerText(std::string& out, std::string_view text, bool fitsKind, long long value) {
    if (fitsKind) {
        AppendNumber(out, value);
    } else if (IsIntegerText(text)) {
        out += text;
    } else {
        out += '0';
    }
}

}  // namespace

// The whole text must be a base-10 int32: "12a", "", "+5" (from_chars takes no plus) and
// out-of-range digits all give 0.
int32_t IntegerValueOf(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// One optional sign, then at least one digit, with no limit on length: "-" and "" are false.
bool IsIntegerText(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// True only for sign-and-digit text whose value overflows int32: "2147483648" is true,
// "2147483647" and "abc" are false.
bool IsIntegerOutOfRange(std::string_view text) {
    if (!IsIntegerText(text)) return false;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc::result_out_of_range;
}

// True only when all of the text is one long long, so "12 " and values past the range are false.
bool ParseLargeIntText(std::string_view text, long long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// from_chars also reads "inf" and "nan"; isfinite rejects them, and an overflowing numeral fails
// as out of range.
bool ParseFloatText(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Fifteen significant digits in general form: 0.1 is written "0.1" and 1e300 is written "1e+300".
std::string FloatLiteralText(double value) {
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    // Fifteen digits can round a value near the top of the range past it, which the server
    // refuses; such a value is written with the digits that keep it exact.
    double back = 0;
    // Trace: the largest double, 1.7976931348623157e308, is written "1.79769313486232e+308" at 15
    // digits; that reads back past the range, so ParseFloatText fails and 17 digits are used.
    if (std::isfinite(value) &&
        (!ParseFloatText(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)), back) ||
         !std::isfinite(back)))
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

// True when writing the shown default back through FloatLiteralText gives the same value the
// server keeps.
bool FloatLiteralKeepsDefault(std::string_view type, std::string_view shown) {
    // The server prints a FLOAT's default to six digits (16777217 shows as 16777200), so the
    // text is not the stored value.
    if (StartsWithText(type, "float")) return false;
    double value = 0;
    if (!ParseFloatText(shown, value)) return false;  // an expression such as "(1 + 1)"
    const std::string literal = FloatLiteralText(value);
    // Trace: shown "1.50" gives the literal "1.5", and both are canonical "1.5", so true. Shown
    // "12345678901234567.89" gives "1.23456789012346e+16", which has an exponent, so
    // CanonicalDecimal is nullopt and the result is false.
    if (StartsWithText(type, "decimal") || StartsWithText(type, "numeric")) {
        // A DECIMAL's default comes with all its digits, and a plain numeral is read exactly;
        // a form with an exponent would be read as a double.
        const std::optional<std::string> sent = CanonicalDecimal(literal);
        return sent && sent == CanonicalDecimal(shown);
    }
    // A DOUBLE's default is printed with the digits that read back as the stored value.
    double back = 0;
    // For a double, shown "0.1" gives the literal "0.1", which reads back as the same double.
    return ParseFloatText(literal, back) && back == value;
}

bool ParseDateTimeText(std::string_view text, TDateTimeText& parts) {
    parts = TDateTimeText{};
    // An empty text is accepted, with both date and time left empty.
    if (text.empty()) return true;
    TDateParts date;
    // When the first ten characters read as a date, the rest must be empty, or a ' ' or 'T'
    // followed by a time; any other text is read whole as a time.
    if (text.size() >= 10 && ReadDateText(text.substr(0, 10), date)) {
        parts.date.assign(text.substr(0, 10));
        if (text.size() == 10) return true;
        if (text[10] != ' ' && text[10] != 'T') return false;
        return ParseTime(text.substr(11), parts.time);
    }
    return ParseTime(text, parts.time);
}

// Needs a quote at both ends. Inside, '' becomes ' and a backslash takes the next character,
// mapping 0, n, r, t and Z to their control characters and keeping any other as itself: 'it''s'
// gives it's, and \% gives %. A backslash at the very end stays.
std::optional<std::string> UnquoteShownDefault(std::string_view text) {
    const size_t length = text.size();
    if (length < 2 || text.front() != '\'' || text.back() != '\'') return std::nullopt;

    std::string literal;
    literal.reserve(length - 2);
    const std::string_view inner = text.substr(1, length - 2);
    for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') {
            ++i;
        } else if (c == '\\' && i + 1 < inner.size()) {
            c = inner[++i];
            switch (c) {
                case '0': c = '\0'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'Z': c = '\x1a'; break;
                default: break;
            }
        }
        literal += c;
    }
    return literal;
}

std::string ValueAsRead(const TColumnKind& kind, std::string_view text) {
    if (kind.kind == TFieldKind::Integer) {
        // Digits beyond int32 come back unchanged; anything else goes through IntegerValueOf, so
        // "007" becomes "7" and "abc" becomes "0".
        if (IsIntegerOutOfRange(text)) return std::string(text);
        return std::to_string(IntegerValueOf(text));
    }
    // A text longer than the kind's size is cut to that many bytes: with size 3, "abcdef" becomes
    // "abc".
    if (kind.kind == TFieldKind::Text && text.size() > static_cast<size_t>(kind.size))
        text = text.substr(0, static_cast<size_t>(kind.size));
    return std::string(text);
}

int32_t IntegerOfValue(const TColumnKind& kind, std::string_view text) {
    if (kind.kind == TFieldKind::Integer) {
        // Unlike ValueAsRead, digits beyond int32 throw here instead of passing through.
        if (IsIntegerOutOfRange(text)) throw InvalidIntegerError(std::string(text));
        return IntegerValueOf(text);
    }
    return StrToInt(ValueAsRead(kind, text));
}

std::optional<std::string> ValueOfSetText(const TColumnKind& kind, const std::string& text, const std::string& field) {
    const bool numberOrDate = kind.kind == TFieldKind::Integer || kind.kind == TFieldKind::LargeInt ||
                              kind.kind == TFieldKind::Float || kind.kind == TFieldKind::Date ||
                              kind.kind == TFieldKind::Time || kind.kind == TFieldKind::DateTime;
    // An empty text for a number, date or time kind gives nullopt; other kinds keep the empty
    // text.
    if (numberOrDate && text.empty()) return std::nullopt;
    switch (kind.kind) {
        case TFieldKind::Integer: {
            int32_t number = 0;
            if (!TryStrToInt(text, number))
                throw EConvertError(Format(db_messages::kInvalidIntegerForField, text.c_str(), field.c_str()));
            // Returned in the form std::to_string gives, not as typed.
            return std::to_string(number);
        }
        case TFieldKind::LargeInt: {
            long long number = 0;
            if (!ParseLargeIntText(text, number))
                throw EConvertError(Format(db_messages::kInvalidIntegerForField, text.c_str(), field.c_str()));
            return std::to_string(number);
        }
        case TFieldKind::Float: {
            double number = 0;
            if (!ParseFloatText(text, number))
                throw EConvertError(Format(db_messages::kInvalidFloatForField, text.c_str(), field.c_str()));
            // A float and a date or time are only checked: the text goes back as typed.
            return text;
        }
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime: {
            TDateTimeText parts;
            if (!ParseDateTimeText(text, parts))
                throw EConvertError(Format(db_messages::kInvalidDateTimeForField, text.c_str(), field.c_str()));
            return text;
        }
        default:
            // A text kind is cut to its size here, just as it would be when read.
            return ValueAsRead(kind, text);
    }
}

std::string ValueOfSetInteger(const TColumnKind& kind, int32_t value, const std::string& field) {
    const std::string text = std::to_string(value);
    switch (kind.kind) {
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime:
            // An integer never becomes a date or time; other kinds store its digits, so a text of
            // size 2 given 12345 holds "12".
            throw EConvertError(Format(db_messages::kInvalidDateTimeForField, text.c_str(), field.c_str()));
        default:
            return ValueAsRead(kind, text);
    }
}

void AppendValueLiteral(std::string& out, const TInsertValue& value, TQuoting quoting) {
    // A server default comes before NULL, and NULL comes before any text.
    if (value.serverDefault) {
        out += "DEFAULT";
        return;
    }
    if (!value.text) {
        out += "NULL";
        return;
    }
    const std::string_view text = *value.text;
    switch (value.kind) {
        case TFieldKind::Integer:
            // Trace: "99999999999" is out of range, so its digits go out as they stand; "abc" is
            // not out of range, so IntegerValueOf gives 0.
            AppendIntegerText(out, text, !IsIntegerOutOfRange(text), IntegerValueOf(text));
            return;
        case TFieldKind::LargeInt: {
            long long number = 0;
            // Text that is not one long long, digits beyond the range aside, is written as 0.
            const bool fits = ParseLargeIntText(text, number);
            AppendIntegerText(out, text, fits, number);
            return;
        }
        case TFieldKind::Float: {
            double number = 0;
            // An unreadable float is written as 0.
            if (!ParseFloatText(text, number)) number = 0;
            out += FloatLiteralText(number);
            return;
        }
        case TFieldKind::Date:
        case TFieldKind::Time:
        case TFieldKind::DateTime: {
            TDateTimeText parts;
            // An unreadable date or time becomes DEFAULT, not 0.
            if (!ParseDateTimeText(text, parts)) {
                out += "DEFAULT";
                return;
            }
            out += '\'';
            if (value.kind == TFieldKind::Time) {
                out += parts.time;
            } else {
                out += parts.date;
                // A date-time whose time reads "00:00:00" is written with its date only.
                if (value.kind == TFieldKind::DateTime && parts.time != "00:00:00") {
                    out += ' ';
                    out += parts.time;
                }
            }
            out += '\'';
            return;
        }
        case TFieldKind::None:
        case TFieldKind::Text:
        case TFieldKind::LongText:
        case TFieldKind::Bytes:
            AppendQuoted(out, text, quoting);
            return;
    }
}

}  // namespace tarvik
