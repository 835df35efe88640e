#include "commands/script/line_assembly.h"

#include "core/format.h"
#include "session/check_kinds.h"

#include <algorithm>
#include <array>

namespace robotenv {

namespace {

struct VariableName {
    std::string_view name;
    ScriptVariable variable;
};

// Tried in this order.
constexpr std::array<VariableName, 3> kVariables = {{
    {"users", ScriptVariable::Users},
    {"channel", ScriptVariable::Channel},
    {"botname", ScriptVariable::BotName},
}};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The characters a backslash makes plain text of in every line: those that
// would begin an escape or a variable, end the line or be trimmed from it.
bool IsScriptEscape(char c) {
    return c == '\\' || c == '$' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the line so far is the command word of a pattern check and a blank:
// what follows is its time and its pattern.
bool InPatternText(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (!line.starts_with('/') || space == std::string_view::npos)
        return false;
    const CheckKindRow* row = FindCheckKind(line.substr(1, space - 1));
    return row != nullptr && row->kind == CheckKind::Pattern;
}

} // namespace

LineAssembler::LineAssembler(std::string_view text) : text_(text.substr(0, text.find('\0'))) {
    if (text_.starts_with(kByteOrderMark))
        pos_ = kByteOrderMark.size();
}

bool LineAssembler::next(std::string& line, const Lookup& lookup) {
    line.clear();
    lineNumber_ = fileLine_;
    cut_ = false;
    strayDollar_ = false;
    keptEscapes_.clear();
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n') {
            ++pos_;
            ++fileLine_;
            return true;
        }
        if (c == '\r') {
            ++pos_;
            continue;
        }
        if (line.size() == kScriptLineSize) {
            // A full line is handed out as a piece of its own. The character
            // that met it is not consumed: it begins the next piece, so a long
            // line loses nothing.
            cut_ = true;
            return true;
        }
        if (c == '\\') {
            // A backslash that is the last character ends the text.
            if (pos_ + 1 == text_.size()) {
                pos_ = text_.size();
                break;
            }
            appendEscaped(line);
        } else if (c == '$') {
            ++pos_;
            // Comment lines keep no dollar sign and get no values.
            if (line.empty() || line[0] != '#')
                appendVariable(line, lookup);
        } else {
            line += c;
            ++pos_;
        }
    }
    // A last line without its LF runs as well: a scenario's closing "/quit"
    // is often written so.
    return !line.empty();
}

void LineAssembler::appendEscaped(std::string& line) {
    const char escaped = text_[pos_ + 1];
    if (!IsScriptEscape(escaped) && InPatternText(line)) {
        // The backslash stays; the character after it is taken as any other.
        line += '\\';
        keptEscapes_ += escaped;
        ++pos_;
        return;
    }
    if (escaped == '\n')
        ++fileLine_;
    line += escaped;
    pos_ += 2;
}

void LineAssembler::appendVariable(std::string& line, const Lookup& lookup) {
    // Only the name's own length is compared: letters right behind it stay
    // behind the value. No match drops the dollar sign alone.
    const std::string_view rest = text_.substr(pos_);
    for (const VariableName& v : kVariables) {
        if (!StartsWithNoCase(rest, v.name))
            continue;
        pos_ += v.name.size();
        const std::string value = lookup(v.variable);
        // A value that would carry the line past its limit is cut there.
        line.append(value, 0, std::min(value.size(), kScriptLineSize - line.size()));
        return;
    }
    strayDollar_ = true;
}

} // namespace robotenv
