/*
 * Copies a text, putting a backslash before each character that the line assembly would consume or
 * trim.
 */
#include "commands/script/escape.h"

namespace robotenv {

std::string EscapeScriptText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the final byte counts as trailing, so inner blanks stay bare.
        const bool atEnd = i + 1 == text.size();
        if (c == '\\' || c == '$' || c == '\r' || c == '\n' || (atEnd && (c == ' ' || c == '\t')))
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace robotenv
