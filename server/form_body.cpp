/*
 * Splits a form body into pairs, decodes each name and value, and gathers them in a map. The first
 * bad pair ends the parse with only `error` set; `fields` is filled once the whole body has
 * passed, so a caller never sees a partial set.
 */
#include "server/form_body.h"

namespace vexor::server {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both hex digits must lie inside the text: "%41" passes with i = 0 and size 3, "%4"
            // does not.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

FormParse ParseFormBody(std::string_view body) {
    FormParse parse;
    FormFields fields;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // Decoding comes after the split, so an escaped "%26" or "%3D" stays part of the text
        // instead of acting as a separator.
        const auto name = Decode(pair.substr(0, eq));
        const auto value = Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
        if (!name || !value) {
            parse.error = "broken %-escape in the form body";
            return parse;
        }
        if (name->empty()) {
            parse.error = "a form field without a name";
            return parse;
        }
        // Names are compared decoded: "a=1&%61=2" counts as a repeat.
        if (!fields.emplace(*name, *value).second) {
            parse.error = "a form field is given twice";
            return parse;
        }
    }
    parse.fields = std::move(fields);
    return parse;
}

}  // namespace vexor::server
