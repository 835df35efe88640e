// The checks of a scenario: each await of the bot's answer, from its begin
// until it passes or fails, and the bot's lines they look at. Owned by the
// thread that runs the event loop, like everything else: a waiting check lives
// here alone, decided by the bot's lines, its logins and closes, and ended by
// the script that made it once that script runs on.
#pragma once

#include "session/bot_stream.h"
#include "session/check_kinds.h"
#include "session/scenario_observer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace robotenv {

class Chat;
class Clock;

enum class CheckEnd {
    Got,       // what it waits for came: a line of the bot, a login or the close
    TimedOut,  // it did not in time
    BotGone,   // the bot's connection ended, for the reason given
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
    // For a Pattern: `text` compiled.
    std::shared_ptr<const re2::RE2> pattern;
    // For a Flood: the limit `text` names, and the bot's clock against it.
    std::optional<FloodMeter> flood;
    // How long it may wait.
    int timeoutMs = 0;
    // When it began, on the clock the checks read.
    std::int64_t beganMs = 0;
    bool waiting = true;
    // While it waits: what it waits for has come (for a silence, the line
    // that breaks it), in `decidedBy`; it ends when its script runs on.
    bool decided = false;
    std::string decidedBy;
    // For a check decided by a line: when the line came, from the check's
    // begin; below 0 when it came before the check began.
    std::optional<std::int64_t> lineCameMs;
    bool passed = false;
    std::chrono::milliseconds took{0};
    // How it ended, as the event log shows it, and the part of that after
    // the check's own name and text: "timed out after 300 ms".
    std::string message;
    std::string outcome;
    // For a failed check, the bot's last lines before the end on the
    // connection it looked at, oldest first.
    std::vector<std::string> lastBotLines;
    // For a failed check, what the bot of that connection had sent after its
    // last line end; empty for nothing.
    std::string unendedText;
    // Its script's place in the bot's stream; 0 for none.
    std::uint64_t place = 0;
    // The bot's connection it looks at, counted by logins: a line sent on
    // another connection never decides it, unless it outlives the bot.
    std::uint64_t connection = 0;
};

// The check as its script line wrote it, without the time: "/await pong",
// "/awaitlogin".
std::string CheckWords(const Check& check);

// Told when a waiting check is decided or ended, so that its script runs on.
class CheckWaiter {
  public:
    virtual ~CheckWaiter() = default;
    virtual void checkDecided(std::uint64_t id) = 0;
};

class Checks {
  public:
    // The bot's lines a failed check keeps.
    static constexpr std::size_t kLastBotLines = BotStream::kLastLines;

    Checks();
    ~Checks();
    // A move keeps the checks where they are in memory, and so the list of
    // the waiting ones right.
    Checks(Checks&&) = default;
    Checks& operator=(Checks&&) = default;

    void setWaiter(CheckWaiter* waiter) { waiter_ = waiter; }
    // Told of every check as it begins and ends; none when null.
    void setObserver(ScenarioObserver* observer) { observer_ = observer; }
    // The clock the checks and the bot's lines are timed by, which must
    // outlive them; the system's until one is set.
    void setClock(const Clock* clock);
    std::int64_t nowMs() const;

    // A place in the bot's stream for a script that awaits the bot: its
    // checks look at the lines after it; each login and close is taken once.
    std::uint64_t addPlace() { return stream_.addPlace(); }
    void removePlace(std::uint64_t place) { stream_.removePlace(place); }
    const BotStream& stream() const { return stream_; }

    // Begins a check of the script's `line` that waits up to `timeoutMs` for
    // `text` (or for a login or the close), looking from `place`, with what
    // its text was read into; its id. A check whose answer came before it
    // is decided at once. Begun while no bot is logged in, a check of lines
    // looks at the next connection's.
    std::uint64_t begin(std::string script, int line, std::string text,
                        CheckKind kind = CheckKind::Contains, std::uint64_t place = 0,
                        int timeoutMs = 0, CheckTerms terms = {});
    // The check with the id, while it is kept.
    const Check* find(std::uint64_t id) const;
    // Ends a waiting check and logs how: `got` is the bot's line for Got (its
    // name for a login), the reason for BotGone and for an end of the server
    // that cuts it short; `timeoutMs` the time it waited for TimedOut. A
    // silence check fails when it got a line and passes when it timed out.
    // False (and nothing logged) when the check had already ended: whichever
    // end comes first counts.
    bool end(Chat& chat, std::uint64_t id, CheckEnd how, std::string_view got = {},
             int timeoutMs = 0);
    // Its script runs on: a decided check ends with what decided it, a check
    // still waiting has run out of time; one already ended stays as it is.
    void finish(Chat& chat, std::uint64_t id);
    // Fails every waiting check the same way, in the order they began, and
    // lets their scripts run on. The bot's leaving (BotGone, with its reason)
    // spares the checks that outlive it, those decided before and those of
    // a connection yet to log in; any other
    // end ends a decided check with what decided it. `why` is as for end().
    void failWaiting(Chat& chat, CheckEnd how, std::string_view why = {});

    // One line of the logged-in bot, as edited, without its line end.
    void hear(std::string_view botLine);
    // What the logged-in bot sent after its last line end, for a failure to show.
    void holdUnended(std::string_view text) { stream_.holdUnended(text); }
    // Ends the lasting checks that are broken (a flood limit gone beyond, a
    // line never to be said), which no script waits on, and logs them. The
    // script of one whose limit cuts the bot off, or none.
    std::optional<std::string> endBrokenLimits(Chat& chat);
    // Ends every lasting check of the kind still waiting: it passed.
    void endLasting(Chat& chat, CheckKind kind);
    // A bot has logged in; its connection has ended.
    void loggedIn();
    void connectionEnded();
    // Whether a waiting check awaits the connection's end.
    bool awaitsClose() const;
    // The bot's connection is ending unasked, for `reason`, while a scenario
    // runs: one failed check, said to come after `line` of `script`. Before
    // connectionEnded(), so that it keeps the connection's last lines.
    void failUnaskedLeave(Chat& chat, std::string script, int line, std::string_view reason);

    int count() const { return passed_ + failed_ + static_cast<int>(waitingChecks_.size()); }
    int passed() const { return passed_; }
    int failed() const { return failed_; }
    // The checks kept for the report, in the order they began. Only the most
    // recent kKeptChecks are kept: a script that loops on itself must not
    // fill the memory.
    const std::deque<Check>& kept() const { return checks_; }
    static constexpr std::size_t kKeptChecks = 10000;

  private:
    Check* findWaiting(std::uint64_t id);
    // Whether what the check waits for has come after its place; takes it.
    bool takeFromStream(Check& check);
    // The waiting checks of a login or a close take the one that has come.
    void decideWaiting(CheckAwaits event);
    void decide(Check& check, std::string_view by);
    void decideByLine(Check& check, const StreamLine& line);

    std::deque<Check> checks_;
    // The waiting checks, in the order they began; few, one per script.
    std::vector<Check*> waitingChecks_;
    BotStream stream_;
    const Clock* clock_ = nullptr;
    std::uint64_t lastId_ = 0;
    int passed_ = 0;
    int failed_ = 0;
    CheckWaiter* waiter_ = nullptr;
    ScenarioObserver* observer_ = nullptr;
};

} // namespace robotenv
