/*
 * Supplies the match and prepare functions the check-kind table points to, and the lookups into
 * that table. A match function tests one bot line against a check's text, compiled pattern or
 * flood meter; a prepare function reads a check's text into its terms before the check begins, and
 * on failure leaves the terms as they were and puts the whole complaint in `error`.
 */
#include "session/check_kinds.h"

#include "core/format.h"
#include "session/checks.h"

#include <re2/re2.h>

namespace robotenv {

bool LineHoldsText(Check& check, const StreamLine& line) {
    return line.text.find(check.text) != std::string::npos;
}

bool LineIsText(Check& check, const StreamLine& line) {
    return line.text == check.text;
}

bool LineMatchesPattern(Check& check, const StreamLine& line) {
    // Matching takes time linear in the line, whatever the pattern.
    return check.pattern != nullptr && RE2::PartialMatch(line.text, *check.pattern);
}

bool LineFloods(Check& check, const StreamLine& line) {
    // A check without a meter never matches; the meter is given each line's arrival time and
    // length, so it may keep state across lines.
    return check.flood && check.flood->floods(line.atMs, line.text.size());
}

bool PreparePattern(std::string_view text, CheckTerms& terms, std::string& error) {
    RE2::Options options;
    // RE2 writes no complaint of its own; the error goes back only through `error`.
    options.set_log_errors(false);
    auto pattern = std::make_shared<const RE2>(text, options);
    if (!pattern->ok()) {
        error = FormatN(kMaxLogLine, "bad pattern \"%s\": %s", std::string(text).c_str(),
                        pattern->error().c_str());
        return false;
    }
    terms.pattern = std::move(pattern);
    return true;
}

bool PrepareFloodLimit(std::string_view text, CheckTerms& terms, std::string& error) {
    FloodLimit limit;
    std::string why;
    if (!ReadFloodLimit(text, limit, why)) {
        error = FormatN(kMaxLogLine, "bad flood limit \"%s\": %s", std::string(text).c_str(),
                        why.c_str());
        return false;
    }
    terms.flood.emplace(limit);
    return true;
}

const CheckKindRow& RowOf(CheckKind kind) {
    for (const CheckKindRow& row : kCheckKinds)
        if (row.kind == kind)
            return row;
    // Each of the nine kinds has a row, so the fall back to the first row serves only a value
    // outside the enum.
    return kCheckKinds.front();
}

const CheckKindRow* FindCheckKind(std::string_view word) {
    for (const CheckKindRow& row : kCheckKinds)
        if (!row.unscripted && EqualsNoCase(word, row.command))
            return &row;
    return nullptr;
}

} // namespace robotenv
