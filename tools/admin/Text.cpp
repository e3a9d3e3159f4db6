/*
 * Converts text to UTF-8: single code points to bytes, Windows-1252 bytes through the platform's
 * table, and mixed system text that keeps well-formed UTF-8 sequences and decodes every other byte
 * as Windows-1252. Fill substitutes "%s" marks positionally, and Quoted shows a value in double
 * quotes with control bytes escaped before the same Windows-1252 decoding.
 */
#include "tools/admin/Text.h"

#include "platform/Text.h"

#include <cstdint>
#include <cstdio>

namespace tarvik::admin {

// Below 0x80 takes one byte, below 0x800 two, below 0x10000 three, and anything else four; for
// example U+00E9 gives C3 A9.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

void AppendWindows1252(std::string& out, unsigned char c) {
    AppendUtf8(out, Windows1252CodePoint(c));
}

// The length of the well-formed UTF-8 sequence that starts at `at` (overlong forms,
// surrogates and code points past U+10FFFF are not well-formed), 0 when there is none.
size_t Utf8SequenceAt(const std::string& text, size_t at) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    // Lead E0 needs a second byte from A0, which excludes overlong three-byte forms. ED allows at
    // most 9F, which excludes surrogates. F0 needs at least 90, which excludes overlong four-byte
    // forms. F4 allows at most 8F, which stays below U+110000.
    unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not well-formed, so its lead byte falls back to
    // Windows-1252.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string Utf8FromSystemText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        // ASCII is copied directly; a non-ASCII byte that starts no well-formed sequence is
        // decoded alone as Windows-1252, one byte at a time.
        const size_t length = c < 0x80 ? 1 : Utf8SequenceAt(text, at);
        if (length > 0) {
            out.append(text, at, length);
            at += length;
        } else {
            AppendWindows1252(out, c);
            ++at;
        }
    }
    return out;
}

std::string Utf8FromWindows1252(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) AppendWindows1252(out, c);
    return out;
}

std::string Fill(const char* pattern, std::initializer_list<std::string_view> values) {
    const std::string_view text(pattern);
    std::string out;
    auto value = values.begin();
    size_t at = 0;
    // The search runs over the pattern only, from just past the previous mark, and stops when the
    // values run out.
    for (size_t mark = text.find("%s"); mark != std::string_view::npos && value != values.end();
         mark = text.find("%s", at)) {
        out.append(text, at, mark - at);
        out.append(*value++);
        at = mark + 2;
    }
    out.append(text, at);
    return out;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        // Bytes 0 to 31 and 127 become \xNN, so a tab shows as \x09; bytes from 128 up are kept
        // here and then decoded as Windows-1252 with the rest.
        if (c < 32 || c == 127) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return Utf8FromWindows1252(out);
}

}  // namespace tarvik::admin
