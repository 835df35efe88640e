// The script command interpreter: one assembled line at a time, on the thread
// that owns the context.
#pragma once

#include "session/checks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace robotenv {

struct Context;

// What a check's line asks the script's own thread to wait for, for at most
// `ms` milliseconds: a line of the bot that holds `text` (or is it, or matches
// it, or, for a silence, none that holds it), a login or the close.
struct BotLineAwait {
    int ms = 0;
    std::string text;
    // The check it decides.
    std::uint64_t check = 0;
    CheckKind kind = CheckKind::Contains;
    // For a Pattern: `text` compiled. Matching it takes time linear in the
    // line, whatever the pattern.
    std::shared_ptr<const re2::RE2> pattern;
    // For a Silence: the number of the first bot line it looks at, the next
    // one after its begin. The others look after the script's last match.
    std::uint64_t fromLine = 0;
};

// Whether the bot's `line` is what the await of a line looks for (for a
// silence: the line that breaks it).
bool AwaitMatches(const BotLineAwait& await, std::string_view line);

// Executes one line of the script named `scriptName`, which stood on the file's
// line `lineNumber` (0 when not known, for the reports); the line may be changed
// in place. A sleep the line asks for is left in `sleepMs` (0 when none), an
// await in `await` (none when the line asks for none), for the script's own
// thread to wait out, so the owning thread never waits. Returns 0 when the
// script must stop at once (its successor has started, or it ended the
// scenario), else 1.
int ExecuteScriptLine(Context& ctx, const char* scriptName, int lineNumber, char* line,
                      long& sleepMs, std::optional<BotLineAwait>& await);

} // namespace robotenv
