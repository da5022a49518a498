/*
 * Formats content errors as text for messages and the log, escaping quoted names so that control
 * characters in them stay visible.
 */
#include "engine/io/content_error.h"

#include "engine/io/log.h"

namespace engine {

void AppendQuoted(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        // Without the cast a UTF-8 byte such as 0xC3 could be negative and pass for a control
        // character.
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    AppendQuoted(out, text);
    return out;
}

std::string ContentError::ToString() const {
    std::string out = file;
    // The column is shown only with a line: "a.json:3:7: ".
    if (line > 0) {
        out += ':' + std::to_string(line);
        if (column > 0) out += ':' + std::to_string(column);
    }
    if (!out.empty()) out += ": ";
    if (!jsonPath.empty()) out += jsonPath + ": ";
    out += message;
    return out;
}

void LogContentError(const ContentError& error) {
    Log::Error(error.ToString());
}

} // namespace engine
