/*
 * Keeps every check the scenario's scripts begin, and the bot's stream of lines, logins and closes
 * that decides them. begin() adds a Check to the deque and a pointer to the waiting list, then
 * looks at once for an answer that already came. hear(), loggedIn() and connectionEnded() decide
 * waiting checks as events arrive. Deciding only marks a check and tells the waiter; end(),
 * finish(), failWaiting(), endBrokenLimits() and endLasting() then give it a verdict, log it and
 * count it. The waiting pointers point into a deque, which keeps elements in place when one is
 * added at the back or removed at the front.
 */
#include "session/checks.h"

#include "core/format.h"
#include "platform/clock.h"
#include "session/chat.h"
#include "session/log.h"

#include <re2/re2.h>

#include <algorithm>
#include <climits>

namespace robotenv {

namespace {

// How a check that did not pass ended, behind its script name and text.
const char* FailureWords(CheckEnd how) {
    switch (how) {
    case CheckEnd::BotGone:
        return "the bot disconnected";
    case CheckEnd::Quit:
        return "cut short by /quit";
    case CheckEnd::Deadline:
        return "cut short by the deadline";
    case CheckEnd::ServerEnd:
        return "cut short by the server's end";
    case CheckEnd::Got:
    case CheckEnd::TimedOut:
        break;
    }
    // Got and TimedOut always get their wording earlier in end(), so only they fall through to the
    // empty text.
    return "";
}

int Milliseconds(std::int64_t ms) {
    // Clamps so the value fits the %d formats: 3000000000 ms becomes INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(ms, INT_MIN, INT_MAX));
}

// The checks' clock until one is set.
const Clock& SystemTime() {
    // A function-local static, built on the first call and shared by every Checks without a clock
    // of its own.
    static const SystemClock clock;
    return clock;
}

// "got "pong" after 12 ms", or when the line came before the check began,
// "got "pong", which came 1012 ms before the check began".
std::string GotLine(std::string_view got, std::int64_t cameMs) {
    const std::string quoted = Quoted(got);
    // A negative time means the line was already in the stream: -1012 prints as "1012 ms before".
    if (cameMs < 0)
        return FormatN(kMaxLogLine, "got %s, which came %d ms before the check began",
                       quoted.c_str(), Milliseconds(-cameMs));
    return FormatN(kMaxLogLine, "got %s after %d ms", quoted.c_str(), Milliseconds(cameMs));
}

} // namespace

// A scripted check reads as its command, for example command "await" and text "pong" give "/await
// pong"; an unscripted one reads as its subject with the text in parentheses.
std::string CheckWords(const Check& check) {
    // Appended piece by piece: GCC 12 takes a temporary's "+" here for an
    // overlapping copy.
    const CheckKindRow& row = RowOf(check.kind);
    if (row.unscripted)
        return std::string(row.subject).append(" (").append(check.text).append(")");
    std::string words = "/";
    words.append(row.command);
    if (!check.text.empty())
        words.append(" ").append(check.text);
    return words;
}

Checks::Checks() = default;
Checks::~Checks() = default;

void Checks::setClock(const Clock* clock) {
    clock_ = clock;
}

std::int64_t Checks::nowMs() const {
    // Every timestamp, from begin, end and hear, goes through here, so setting a clock times them
    // all.
    return (clock_ != nullptr ? *clock_ : SystemTime()).nowMs();
}

std::uint64_t Checks::begin(std::string script, int line, std::string text, CheckKind kind,
                            std::uint64_t place, int timeoutMs, CheckTerms terms) {
    // Adding at the back of the deque leaves the pointers already in waitingChecks_ valid.
    Check& check = checks_.emplace_back();
    // Ids start at 1 and only increase, so find() and findWaiting() never match an id of 0.
    check.id = ++lastId_;
    check.script = std::move(script);
    check.line = line;
    check.kind = kind;
    check.text = std::move(text);
    check.pattern = std::move(terms.pattern);
    check.flood = std::move(terms.flood);
    check.timeoutMs = timeoutMs;
    check.place = place;
    // Begun between connections, it watches the next one from its first line.
    check.connection = stream_.watchedConnection();
    // The start time is taken before the stream is searched, so a line that came earlier gives a
    // negative lineCameMs.
    check.beganMs = nowMs();
    waitingChecks_.push_back(&check);
    // Only ended checks are let go; waiting ones are few, one per script.
    while (checks_.size() > kKeptChecks && !checks_.front().waiting)
        checks_.pop_front();
    if (observer_ != nullptr)
        observer_->checkBegun(check);
    // May decide the check before its id is returned, so the waiter can hear of the id first.
    takeFromStream(check);
    return check.id;
}

// Returns whether the check was decided. A login or close waiting at the place is consumed; for
// lines, the first match after the place on the check's connection decides it.
bool Checks::takeFromStream(Check& check) {
    const CheckKindRow& row = RowOf(check.kind);
    // Place 0 means the script has no place in the stream, so nothing can be taken.
    if (check.place == 0)
        return false;
    switch (row.awaits) {
    case CheckAwaits::Login:
        if (!stream_.takeLogin(check.place))
            return false;
        decide(check, {});
        return true;
    case CheckAwaits::Close:
        if (!stream_.takeClose(check.place))
            return false;
        decide(check, {});
        return true;
    case CheckAwaits::BotLine: {
        const auto found = stream_.find(check.place, check.connection,
                                        [&](const StreamLine& line) { return row.matches(check, line); });
        if (!found)
            return false;
        decideByLine(check, *found->line);
        // A refute sees what came before it began, and leaves the place.
        if (!row.silence)
            stream_.moveAfter(check.place, found->number);
        return true;
    }
    }
    // Reached only for an awaits value the switch does not list.
    return false;
}

void Checks::decideByLine(Check& check, const StreamLine& line) {
    // Measured from the check's begin: a line at 5000 ms for a check begun at 6012 ms gives -1012.
    check.lineCameMs = line.atMs - check.beganMs;
    decide(check, line.text);
}

void Checks::decide(Check& check, std::string_view by) {
    // Deciding gives no verdict; passed stays false until end() runs.
    check.decided = true;
    check.decidedBy.assign(by);
    if (waiter_ != nullptr)
        waiter_->checkDecided(check.id);
}

// Finds ended checks too, but returns null once trimming has dropped the check.
const Check* Checks::find(std::uint64_t id) const {
    // Recent checks are looked for, so from the back.
    for (auto it = checks_.rbegin(); it != checks_.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

Check* Checks::findWaiting(std::uint64_t id) {
    for (Check* check : waitingChecks_)
        if (check->id == id)
            return check;
    return nullptr;
}

bool Checks::end(Chat& chat, std::uint64_t id, CheckEnd how, std::string_view got, int timeoutMs) {
    Check* check = findWaiting(id);
    if (check == nullptr)
        return false;
    // Removing the check from the waiting list first makes any later end() for the same id return
    // false.
    std::erase(waitingChecks_, check);
    check->waiting = false;
    // Never negative, even when the clock reads earlier than beganMs.
    check->took = std::chrono::milliseconds(std::max<std::int64_t>(0, nowMs() - check->beganMs));
    const CheckKindRow& row = RowOf(check->kind);
    const std::string subject =
        row.unscripted ? check->script + ": " + CheckWords(*check)
        : row.takesText ? FormatN(kMaxLogLine, "%s: %s \"%s\"", check->script.c_str(),
                                  row.subject, check->text.c_str())
                        : FormatN(kMaxLogLine, "%s: %s", check->script.c_str(), row.subject);
    const int took = Milliseconds(check->took.count());
    std::string outcome;
    // The first matching branch wins, so order matters. A silence check that timed out after 300
    // ms gives "not said in 300 ms", and a line that came in time gives the GotLine wording.
    if (row.unscripted)
        outcome = FormatN(kMaxLogLine, "after line %d", check->line);
    else if (how == CheckEnd::Got && row.awaits == CheckAwaits::Login)
        outcome = FormatN(kMaxLogLine, "%s logged in after %d ms", std::string(got).c_str(), took);
    else if (how == CheckEnd::Got && row.awaits == CheckAwaits::Close)
        outcome = FormatN(kMaxLogLine, "the connection ended after %d ms", took);
    else if (how == CheckEnd::Got && check->flood)
        outcome = FormatN(kMaxLogLine, "%s came %lld ms too early", Quoted(got).c_str(),
                          static_cast<long long>(check->flood->earlyMs()));
    else if (how == CheckEnd::Got)
        outcome = GotLine(got, check->lineCameMs.value_or(check->took.count()));
    else if (check->flood)
        outcome = FormatN(kMaxLogLine, "no line too early in %d ms", took);
    else if (row.lasting && row.silence)
        outcome = FormatN(kMaxLogLine, "not said in %d ms", took);
    else if (how == CheckEnd::TimedOut && row.silence)
        outcome = FormatN(kMaxLogLine, "not said in %d ms", timeoutMs);
    else if (how == CheckEnd::TimedOut)
        outcome = FormatN(kMaxLogLine, "timed out after %d ms", timeoutMs);
    else if (!got.empty())
        outcome = got;
    else
        outcome = FailureWords(how);
    check->message = FormatN(kMaxLogLine, "%s -- %s", subject.c_str(), outcome.c_str());
    check->outcome = std::move(outcome);
    // A lasting check's every end but a line that breaks it is the end it waits for.
    check->passed = row.silence ? how == CheckEnd::TimedOut || (row.lasting && how != CheckEnd::Got)
                                : how == CheckEnd::Got;
    if (check->passed) {
        ++passed_;
    } else {
        ++failed_;
        // Only failures keep the bot's recent lines and unfinished text, taken from the connection
        // the check watched.
        check->lastBotLines = stream_.lastLines(check->connection);
        check->unendedText = stream_.unended(check->connection);
    }
    Log(chat, check->message);
    if (observer_ != nullptr)
        observer_->checkEnded(*check);
    return true;
}

void Checks::finish(Chat& chat, std::uint64_t id) {
    const Check* check = findWaiting(id);
    if (check == nullptr)
        return;
    // An undecided check times out with the limit it was begun with.
    if (!check->decided)
        end(chat, id, CheckEnd::TimedOut, {}, check->timeoutMs);
    else if (RowOf(check->kind).awaits == CheckAwaits::Login)
        end(chat, id, CheckEnd::Got, chat.botName());
    else
        end(chat, id, CheckEnd::Got, std::string(check->decidedBy));
}

void Checks::failWaiting(Chat& chat, CheckEnd how, std::string_view why) {
    if (waitingChecks_.empty())
        return;
    // A check decided before the bot left ends when its script runs on, with
    // what decided it; any other end takes it with it.
    // One that waits for the next connection's lines goes on waiting.
    const bool botGone = how == CheckEnd::BotGone;
    // Ids are collected first because each end() removes the check from waitingChecks_.
    std::vector<std::uint64_t> ending;
    for (const Check* check : waitingChecks_)
        if (!(botGone && (check->decided || RowOf(check->kind).outlivesTheBot ||
                          check->connection > stream_.logins())))
            ending.push_back(check->id);
    for (std::uint64_t id : ending) {
        // Looked up again; an id that is no longer waiting is skipped.
        const Check* check = findWaiting(id);
        if (check == nullptr)
            continue;
        if (check->decided)
            finish(chat, id);
        else
            end(chat, id, how, why);
        // end() does not notify the waiter, so the waiter is told here, letting the check's script
        // run on.
        if (waiter_ != nullptr)
            waiter_->checkDecided(id);
    }
}

void Checks::hear(std::string_view botLine) {
    // Stamps the line with the current time; its number marks where matching checks move their
    // place.
    const std::uint64_t number = stream_.append(botLine, nowMs());
    const StreamLine& heard = stream_.lastHeard();
    for (std::size_t k = 0; k < waitingChecks_.size(); ++k) {
        Check& check = *waitingChecks_[k];
        const CheckKindRow& row = RowOf(check.kind);
        // Already decided checks are skipped, so a check keeps the first line that matched it.
        if (check.decided || row.awaits != CheckAwaits::BotLine ||
            (check.connection != heard.connection && !row.outlivesTheBot))
            continue;
        if (!row.matches(check, heard))
            continue;
        decideByLine(check, heard);
        // As in takeFromStream, a silence check leaves its place where it was.
        if (!row.silence)
            stream_.moveAfter(check.place, number);
    }
}

std::optional<std::string> Checks::endBrokenLimits(Chat& chat) {
    std::optional<std::string> cutOffBy;
    // Searches from the start each time, because end() removes the found check; each pass removes
    // one, so the loop ends.
    for (;;) {
        const auto broken =
            std::find_if(waitingChecks_.begin(), waitingChecks_.end(),
                         [](Check* c) { return c->decided && RowOf(c->kind).lasting; });
        if (broken == waitingChecks_.end())
            return cutOffBy;
        const Check& check = **broken;
        // Only the first flood check whose limit drops the bot names the script.
        if (!cutOffBy && check.flood && check.flood->limit().drop)
            cutOffBy = check.script;
        end(chat, check.id, CheckEnd::Got, std::string(check.decidedBy));
    }
}

void Checks::endLasting(Chat& chat, CheckKind kind) {
    for (;;) {
        const auto going = std::find_if(waitingChecks_.begin(), waitingChecks_.end(),
                                        [kind](Check* c) { return c->kind == kind; });
        if (going == waitingChecks_.end())
            return;
        const Check& check = **going;
        // A decided check ends as Got, which fails a lasting silence; an undecided one ends as
        // TimedOut and passes.
        if (check.decided)
            end(chat, check.id, CheckEnd::Got, std::string(check.decidedBy));
        else
            end(chat, check.id, CheckEnd::TimedOut);
    }
}

void Checks::decideWaiting(CheckAwaits event) {
    // By index: deciding tells the waiter, which may not touch the list, but
    // a range loop would not survive it if it did.
    for (std::size_t k = 0; k < waitingChecks_.size(); ++k)
        if (!waitingChecks_[k]->decided && RowOf(waitingChecks_[k]->kind).awaits == event)
            takeFromStream(*waitingChecks_[k]);
}

bool Checks::awaitsClose() const {
    return std::any_of(waitingChecks_.begin(), waitingChecks_.end(), [](const Check* c) {
        return !c->decided && RowOf(c->kind).awaits == CheckAwaits::Close;
    });
}

void Checks::failUnaskedLeave(Chat& chat, std::string script, int line, std::string_view reason) {
    // Begins with place 0, so nothing is taken from the stream, then ends at once as BotGone with
    // the reason as its text.
    end(chat, begin(std::move(script), line, std::string(reason), CheckKind::Leave), CheckEnd::BotGone);
}

void Checks::loggedIn() {
    // The stream records the login before waiting checks look for it, so there is one for them to
    // take.
    stream_.loggedIn();
    decideWaiting(CheckAwaits::Login);
}

void Checks::connectionEnded() {
    // Likewise, the close is recorded before the checks that await it look.
    stream_.connectionEnded();
    decideWaiting(CheckAwaits::Close);
}

} // namespace robotenv
