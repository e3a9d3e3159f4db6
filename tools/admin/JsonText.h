#pragma once
// What the JSON documents of tarvik-admin hold as text: UTF-8, always. A document that would hold
// anything else is no document at all (the writer refuses it, and the run's result would be
// lost with it), so every text gets here through one of the two conversions below and no
// other way; and every document is written by JsonDocument, which replaces whatever invalid
// byte might still be there instead of failing.

#include <string>

#include <nlohmann/json.hpp>

namespace tarvik::admin {

class TJsonText {
public:
    TJsonText() = default;
    // A text read through the link, which is latin1 whenever it carries anything of ours, or one
    // of the program's own (Windows-1252, the same table): every byte decoded.
    static TJsonText FromLink(const std::string& bytes);
    // A message of the system's or the client library's, which may hold a path or a text of the
    // program's inside it: what is UTF-8 already (this system's encoding) stays, every other byte
    // is decoded as Windows-1252 (Utf8FromSystemText).
    static TJsonText FromMessage(const std::string& bytes);

    const std::string& Utf8() const { return utf8_; }
    bool Empty() const { return utf8_.empty(); }
    bool operator==(const TJsonText&) const = default;

private:
    explicit TJsonText(std::string utf8) : utf8_(std::move(utf8)) {}
    std::string utf8_;
};

void to_json(nlohmann::json& json, const TJsonText& text);

// The document as text (`indent` as nlohmann's dump; -1 on one line), in ASCII: every other
// character is a \u escape, so that no console code page can change it on its way to the program
// that reads it. Bytes that are not UTF-8 are replaced (U+FFFD) rather than thrown at: the
// document is written whatever it holds.
std::string JsonDocument(const nlohmann::json& document, int indent = -1);

}  // namespace tarvik::admin
