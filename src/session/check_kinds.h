// The kinds of check a scenario makes, one row each: the script command that
// begins it, what it takes, what decides it, how the log and the report name
// it. A new kind is a row here and its match function.
#pragma once

#include "session/flood_limit.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace robotenv {

struct Check;
struct StreamLine;

enum class CheckKind {
    Contains, // a line of the bot that holds the text
    Whole,    // a line of the bot that is the text
    Pattern,  // a line of the bot that the text, a regular expression, matches
    Silence,  // no line of the bot that holds the text, for the whole time
    Login,    // a bot logged in
    Close,    // the bot's connection ended
    Flood,    // no line of the bot beyond a flood limit, while the limit lasts
    Never,    // no line of the bot that holds the text, until the scenario ends
    Leave,    // the bot left unasked while the scenario ran: failed as it begins
};

// What decides a check of the kind before its time runs out.
enum class CheckAwaits { BotLine, Login, Close };

// What a check's text is read into before the check begins.
struct CheckTerms {
    std::shared_ptr<const re2::RE2> pattern; // a Pattern's, compiled
    std::optional<FloodMeter> flood;         // a Flood's limit
};

struct CheckKindRow {
    CheckKind kind;
    // Its script command without the slash, in lower case; the report names
    // a check after it.
    const char* command;
    // "/COMMAND MS TEXT" rather than "/COMMAND MS".
    bool takesText;
    // "/COMMAND TEXT", without MS: the check lasts while its script goes on,
    // until "/COMMAND off", the end of the connection or of the scenario.
    bool lasting;
    CheckAwaits awaits;
    // A line it matches fails it, and running out of time passes it; it
    // leaves its script's place where it is.
    bool silence;
    // The bot's leaving leaves it waiting: a login may come on a new
    // connection, the close is what the other waits for, and a line never to
    // be said is never said on any connection.
    bool outlivesTheBot;
    // How the log names what it waited for, behind its script's name.
    const char* subject;
    // For a check of the bot's lines: whether `line` is what it looks for.
    // It may keep in the check what it has seen (a flood limit's clock).
    bool (*matches)(Check& check, const StreamLine& line);
    // For a check whose text is read before it begins (a pattern compiled, a
    // limit read): reads it into `terms`, or false with the whole complaint
    // in `error`. None for the others.
    bool (*prepare)(std::string_view text, CheckTerms& terms, std::string& error);
    // No script line begins it: the server counts it by itself.
    bool unscripted = false;
};

bool LineHoldsText(Check& check, const StreamLine& line);
bool LineIsText(Check& check, const StreamLine& line);
bool LineMatchesPattern(Check& check, const StreamLine& line);
// A line that goes beyond the check's flood limit when it came.
bool LineFloods(Check& check, const StreamLine& line);
bool PreparePattern(std::string_view text, CheckTerms& terms, std::string& error);
bool PrepareFloodLimit(std::string_view text, CheckTerms& terms, std::string& error);

inline constexpr std::array<CheckKindRow, 9> kCheckKinds = {{
    {CheckKind::Contains, "await", true, false, CheckAwaits::BotLine, false, false, "awaited",
     LineHoldsText, nullptr},
    {CheckKind::Close, "awaitclose", false, false, CheckAwaits::Close, false, true,
     "awaited close", nullptr, nullptr},
    {CheckKind::Whole, "awaitline", true, false, CheckAwaits::BotLine, false, false,
     "awaited line", LineIsText, nullptr},
    {CheckKind::Login, "awaitlogin", false, false, CheckAwaits::Login, false, true,
     "awaited login", nullptr, nullptr},
    {CheckKind::Pattern, "awaitre", true, false, CheckAwaits::BotLine, false, false,
     "awaited pattern", LineMatchesPattern, PreparePattern},
    {CheckKind::Silence, "refute", true, false, CheckAwaits::BotLine, true, false, "refuted",
     LineHoldsText, nullptr},
    {CheckKind::Flood, "flood", true, true, CheckAwaits::BotLine, true, false, "flood limit",
     LineFloods, PrepareFloodLimit},
    {CheckKind::Never, "never", true, true, CheckAwaits::BotLine, true, true,
     "refuted throughout", LineHoldsText, nullptr},
    {CheckKind::Leave, "leave", false, false, CheckAwaits::Close, false, false,
     "the bot disconnected unasked", nullptr, nullptr, true},
}};

// The row of a kind.
const CheckKindRow& RowOf(CheckKind kind);
// The row whose command is `word` (letter case ignored), or none; never an
// unscripted one.
const CheckKindRow* FindCheckKind(std::string_view word);

// The script command that begins a check of the kind: "await" for Contains.
inline const char* CheckCommand(CheckKind kind) {
    return RowOf(kind).command;
}

} // namespace robotenv
