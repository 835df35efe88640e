// The checks of a scenario: each await of the bot's answer, from its begin
// until it passes or fails. Owned by the thread that owns the context; a
// script's thread only waits for the bot and hands the outcome over.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

struct Context;

// What a check waits for.
enum class CheckKind {
    Contains, // a line of the bot that holds the text
    Whole,    // a line of the bot that is the text
    Pattern,  // a line of the bot that the text, a regular expression, matches
    Silence,  // no line of the bot that holds the text, for the whole time
    Login,    // a bot logged in
    Close,    // the bot's connection ended
};

enum class CheckEnd {
    Got,       // what it waits for came: a line of the bot, a login or the close
    TimedOut,  // it did not in time
    BotGone,   // the bot's connection ended, or none was logged in
    Quit,      // a script's "/quit" ended the scenario
    Deadline,  // the scenario's deadline ended it
    ServerEnd, // the server ended otherwise (a signal, the window closed)
};

struct Check {
    std::uint64_t id = 0;
    std::string script;
    // The script file's line that began it; 0 when not known.
    int line = 0;
    CheckKind kind = CheckKind::Contains;
    // What the script named; empty for a login or a close.
    std::string text;
    std::chrono::steady_clock::time_point began;
    bool waiting = true;
    bool passed = false;
    std::chrono::milliseconds took{0};
    // How it ended, as the event log shows it.
    std::string message;
    // For a failed check, the bot's last lines before the end, oldest first.
    std::vector<std::string> lastBotLines;
};

// The script command that begins a check of the kind: "await" for Contains.
const char* CheckCommand(CheckKind kind);

// Whether the bot's leaving leaves a waiting check of the kind as it is: a
// login may still come on a new connection, and the close is what the other
// waits for.
inline bool OutlivesTheBot(CheckKind kind) {
    return kind == CheckKind::Login || kind == CheckKind::Close;
}

class Checks {
  public:
    // The bot's lines a failed check keeps.
    static constexpr std::size_t kLastBotLines = 5;

    // Begins a check of the script's `line` that waits for `text`; its id.
    std::uint64_t begin(std::string script, int line, std::string text,
                        CheckKind kind = CheckKind::Contains);
    // Ends a waiting check and logs how: `got` is the bot's line for Got (its
    // name for a login), `timeoutMs` the time it waited for TimedOut. A
    // silence check fails when it got a line and passes when it timed out.
    // False (and nothing logged) when the check had already ended: whichever
    // end comes first counts.
    bool end(Context& ctx, std::uint64_t id, CheckEnd how, std::string_view got = {},
             int timeoutMs = 0);
    // Fails every waiting check the same way, in the order they began, and
    // wakes the scripts that wait for them. The bot's leaving (BotGone) spares
    // the checks that outlive it.
    void failWaiting(Context& ctx, CheckEnd how);
    // One line of the logged-in bot, for the failed checks to show.
    void hear(std::string_view botLine);

    int count() const { return passed_ + failed_ + waiting_; }
    int passed() const { return passed_; }
    int failed() const { return failed_; }
    // The checks kept for the report, in the order they began. Only the most
    // recent kKeptChecks are kept: a script that loops on itself must not
    // fill the memory.
    const std::deque<Check>& kept() const { return checks_; }
    static constexpr std::size_t kKeptChecks = 10000;

  private:
    Check* find(std::uint64_t id);

    std::deque<Check> checks_;
    // A ring of the bot's last lines: each line heard reuses the storage of
    // the oldest, so hearing costs no allocation once it is full.
    std::array<std::string, kLastBotLines> lastBotLines_;
    std::size_t heard_ = 0;
    std::uint64_t lastId_ = 0;
    int passed_ = 0;
    int failed_ = 0;
    int waiting_ = 0;
};

} // namespace robotenv
