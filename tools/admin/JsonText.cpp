/*
 * Turns raw bytes into UTF-8 JSON text through one of two decodings, and renders whole documents
 * as ASCII-only text.
 */
#include "tools/admin/JsonText.h"

#include "tools/admin/Text.h"

namespace tarvik::admin {

TJsonText TJsonText::FromLink(const std::string& bytes) { return TJsonText(Utf8FromWindows1252(bytes)); }

TJsonText TJsonText::FromMessage(const std::string& bytes) { return TJsonText(Utf8FromSystemText(bytes)); }

// nlohmann finds this by argument-dependent lookup, so a TJsonText can be placed in a json value
// directly as its UTF-8 string.
void to_json(nlohmann::json& json, const TJsonText& text) { json = text.Utf8(); }

std::string JsonDocument(const nlohmann::json& document, int indent) {
    return document.dump(indent, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace tarvik::admin
