// The kinds of check a scenario makes, one row each: the script command that
// begins it, what it takes, what decides it, how the log and the report name
// it. A new kind is a row here and its match function.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace robotenv {

struct Check;

enum class CheckKind {
    Contains, // a line of the bot that holds the text
    Whole,    // a line of the bot that is the text
    Pattern,  // a line of the bot that the text, a regular expression, matches
    Silence,  // no line of the bot that holds the text, for the whole time
    Login,    // a bot logged in
    Close,    // the bot's connection ended
};

// What decides a check of the kind before its time runs out.
enum class CheckAwaits { BotLine, Login, Close };

struct CheckKindRow {
    CheckKind kind;
    // Its script command without the slash, in lower case; the report names
    // a check after it.
    const char* command;
    // "/COMMAND MS TEXT" rather than "/COMMAND MS".
    bool takesText;
    CheckAwaits awaits;
    // A line it matches fails it, and running out of time passes it; it looks
    // only at the lines after its begin, and takes none from the checks after
    // it.
    bool silence;
    // The bot's leaving leaves it waiting: a login may come on a new
    // connection, and the close is what the other waits for.
    bool outlivesTheBot;
    // How the log names what it waited for, behind its script's name.
    const char* subject;
    // For a check of the bot's lines: whether `line` is what it looks for.
    bool (*matches)(const Check& check, std::string_view line);
    // For a check whose text is compiled before it begins: the compiled
    // text, or none with the reason in `error`. None for the others.
    std::shared_ptr<const re2::RE2> (*compile)(std::string_view text, std::string& error);
};

bool LineHoldsText(const Check& check, std::string_view line);
bool LineIsText(const Check& check, std::string_view line);
bool LineMatchesPattern(const Check& check, std::string_view line);
std::shared_ptr<const re2::RE2> CompilePattern(std::string_view text, std::string& error);

inline constexpr std::array<CheckKindRow, 6> kCheckKinds = {{
    {CheckKind::Contains, "await", true, CheckAwaits::BotLine, false, false, "awaited",
     LineHoldsText, nullptr},
    {CheckKind::Close, "awaitclose", false, CheckAwaits::Close, false, true, "awaited close",
     nullptr, nullptr},
    {CheckKind::Whole, "awaitline", true, CheckAwaits::BotLine, false, false, "awaited line",
     LineIsText, nullptr},
    {CheckKind::Login, "awaitlogin", false, CheckAwaits::Login, false, true, "awaited login",
     nullptr, nullptr},
    {CheckKind::Pattern, "awaitre", true, CheckAwaits::BotLine, false, false, "awaited pattern",
     LineMatchesPattern, CompilePattern},
    {CheckKind::Silence, "refute", true, CheckAwaits::BotLine, true, false, "refuted",
     LineHoldsText, nullptr},
}};

// The row of a kind.
const CheckKindRow& RowOf(CheckKind kind);
// The row whose command is `word` (letter case ignored), or none.
const CheckKindRow* FindCheckKind(std::string_view word);

// The script command that begins a check of the kind: "await" for Contains.
inline const char* CheckCommand(CheckKind kind) {
    return RowOf(kind).command;
}

} // namespace robotenv
