#include "session/check_kinds.h"

#include "core/format.h"
#include "session/checks.h"

#include <re2/re2.h>

namespace robotenv {

bool LineHoldsText(const Check& check, std::string_view line) {
    return line.find(check.text) != std::string_view::npos;
}

bool LineIsText(const Check& check, std::string_view line) {
    return line == check.text;
}

bool LineMatchesPattern(const Check& check, std::string_view line) {
    // Matching takes time linear in the line, whatever the pattern.
    return check.pattern != nullptr && RE2::PartialMatch(line, *check.pattern);
}

std::shared_ptr<const re2::RE2> CompilePattern(std::string_view text, std::string& error) {
    RE2::Options options;
    options.set_log_errors(false);
    auto pattern = std::make_shared<const RE2>(text, options);
    if (pattern->ok())
        return pattern;
    error = pattern->error();
    return nullptr;
}

const CheckKindRow& RowOf(CheckKind kind) {
    for (const CheckKindRow& row : kCheckKinds)
        if (row.kind == kind)
            return row;
    return kCheckKinds.front();
}

const CheckKindRow* FindCheckKind(std::string_view word) {
    for (const CheckKindRow& row : kCheckKinds)
        if (EqualsNoCase(word, row.command))
            return &row;
    return nullptr;
}

} // namespace robotenv
