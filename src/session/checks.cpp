#include "session/checks.h"

#include "core/format.h"
#include "protocol/receive_buffer.h"
#include "session/chat.h"
#include "session/log.h"

#include <re2/re2.h>

#include <algorithm>
#include <climits>

namespace robotenv {

namespace {

// The most bot lines held for the readers. Lines that every reader has passed
// are dropped at once, but a script that never awaits (or sleeps long) would
// keep them all; beyond this many the oldest go all the same, and an await
// then looks only at those still held. A line has at most 511 bytes, so this
// is about 2 MB at worst, and far more than any scenario waits through.
constexpr std::size_t kMaxHeldBotLines = 4096;

// How a check that did not pass ended, behind its script name and text.
const char* FailureWords(CheckEnd how) {
    switch (how) {
    case CheckEnd::BotGone:
        return "the bot disconnected";
    case CheckEnd::NoBot:
        return "no bot was logged in";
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
    return "";
}

int Milliseconds(std::chrono::milliseconds ms) {
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(ms.count(), INT_MAX));
}

} // namespace

std::string CheckWords(const Check& check) {
    // Appended piece by piece: GCC 12 takes a temporary's "+" here for an
    // overlapping copy.
    std::string words = "/";
    words.append(CheckCommand(check.kind));
    if (!check.text.empty())
        words.append(" ").append(check.text);
    return words;
}

Checks::Checks() = default;
Checks::~Checks() = default;

std::uint64_t Checks::addReader() {
    Reader& reader = readers_.emplace_back();
    reader.id = ++lastReader_;
    reader.cursor = endOfHistory();
    reader.loginsTaken = logins_ - (loggedIn_ ? 1 : 0);
    reader.closesTaken = closes_;
    return reader.id;
}

void Checks::removeReader(std::uint64_t reader) {
    std::erase_if(readers_, [reader](const Reader& r) { return r.id == reader; });
    dropUnreadLines();
}

Checks::Reader* Checks::readerOf(const Check& check) {
    for (Reader& reader : readers_)
        if (reader.id == check.reader)
            return &reader;
    return nullptr;
}

std::uint64_t Checks::begin(std::string script, int line, std::string text, CheckKind kind,
                            std::uint64_t reader, int timeoutMs, CheckTerms terms) {
    Check& check = checks_.emplace_back();
    check.id = ++lastId_;
    check.script = std::move(script);
    check.line = line;
    check.kind = kind;
    check.text = std::move(text);
    check.pattern = std::move(terms.pattern);
    check.flood = std::move(terms.flood);
    check.timeoutMs = timeoutMs;
    check.reader = reader;
    // A lasting check begun between connections watches the next one.
    check.connection = RowOf(kind).lasting && !loggedIn_ ? logins_ + 1 : logins_;
    check.began = std::chrono::steady_clock::now();
    waitingChecks_.push_back(&check);
    // Only ended checks are let go; waiting ones are few, one per script.
    while (checks_.size() > kKeptChecks && !checks_.front().waiting)
        checks_.pop_front();
    if (observer_ != nullptr)
        observer_->checkBegun(check);
    takeFromHistory(check);
    return check.id;
}

bool Checks::takeFromHistory(Check& check) {
    Reader* reader = readerOf(check);
    const CheckKindRow& row = RowOf(check.kind);
    if (reader == nullptr || row.silence)
        return false;
    switch (row.awaits) {
    case CheckAwaits::Login:
        if (!loggedIn_ || logins_ <= reader->loginsTaken)
            return false;
        reader->loginsTaken = logins_;
        decide(check, {});
        return true;
    case CheckAwaits::Close:
        if (closes_ <= reader->closesTaken)
            return false;
        reader->closesTaken = closes_;
        decide(check, {});
        return true;
    case CheckAwaits::BotLine:
        // Lines dropped meanwhile are passed over.
        for (std::uint64_t n = std::max(reader->cursor, firstHeld_); n < endOfHistory(); ++n) {
            const std::string& held = held_[n - firstHeld_].text;
            if (held_[n - firstHeld_].connection == check.connection && row.matches(check, held)) {
                reader->cursor = n + 1;
                decide(check, held);
                dropUnreadLines();
                return true;
            }
        }
        return false;
    }
    return false;
}

void Checks::decide(Check& check, std::string_view by) {
    check.decided = true;
    check.decidedBy.assign(by);
    if (waiter_ != nullptr)
        waiter_->checkDecided(check.id);
}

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
    std::erase(waitingChecks_, check);
    check->waiting = false;
    check->took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - check->began);
    const CheckKindRow& row = RowOf(check->kind);
    const std::string subject =
        row.takesText ? FormatN(kMaxLogLine, "%s: %s \"%s\"", check->script.c_str(), row.subject,
                                check->text.c_str())
                      : FormatN(kMaxLogLine, "%s: %s", check->script.c_str(), row.subject);
    const int took = Milliseconds(check->took);
    std::string outcome;
    if (how == CheckEnd::Got && row.awaits == CheckAwaits::Login)
        outcome = FormatN(kMaxLogLine, "%s logged in after %d ms", std::string(got).c_str(), took);
    else if (how == CheckEnd::Got && row.awaits == CheckAwaits::Close)
        outcome = FormatN(kMaxLogLine, "the connection ended after %d ms", took);
    else if (how == CheckEnd::Got && check->flood)
        outcome = FormatN(kMaxLogLine, "\"%s\" came %lld ms too early", std::string(got).c_str(),
                          static_cast<long long>(check->flood->earlyMs()));
    else if (how == CheckEnd::Got)
        outcome = FormatN(kMaxLogLine, "got \"%s\" after %d ms", std::string(got).c_str(), took);
    else if (check->flood)
        outcome = FormatN(kMaxLogLine, "no line too early in %d ms", took);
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
        for (std::size_t k = heard_ - std::min(heard_, kLastBotLines); k < heard_; ++k)
            check->lastBotLines.push_back(lastBotLines_[k % kLastBotLines]);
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
    const bool botGone = how == CheckEnd::BotGone;
    std::vector<std::uint64_t> ending;
    for (const Check* check : waitingChecks_)
        if (!(botGone && (check->decided || RowOf(check->kind).outlivesTheBot)))
            ending.push_back(check->id);
    for (std::uint64_t id : ending) {
        const Check* check = findWaiting(id);
        if (check == nullptr)
            continue;
        if (check->decided)
            finish(chat, id);
        else
            end(chat, id, how, why);
        if (waiter_ != nullptr)
            waiter_->checkDecided(id);
    }
}

void Checks::hear(std::string_view botLine) {
    std::string& last = lastBotLines_[heard_++ % kLastBotLines];
    last.reserve(ReceiveBuffer::kLongestLine);
    last.assign(botLine);
    // Nobody can await this line: a reader added later looks only at lines
    // after it. A bot that talks while no script runs costs no copy.
    if (readers_.empty() && waitingChecks_.empty()) {
        firstHeld_ = endOfHistory() + 1;
        return;
    }
    const std::uint64_t number = endOfHistory();
    held_.push_back({std::string(botLine), logins_});
    for (std::size_t k = 0; k < waitingChecks_.size(); ++k) {
        Check& check = *waitingChecks_[k];
        const CheckKindRow& row = RowOf(check.kind);
        if (check.decided || row.awaits != CheckAwaits::BotLine || check.connection != logins_ ||
            !row.matches(check, botLine))
            continue;
        if (Reader* reader = readerOf(check); reader != nullptr && !row.silence)
            reader->cursor = number + 1;
        decide(check, botLine);
    }
    dropUnreadLines();
}

std::optional<std::string> Checks::endBrokenLimits(Chat& chat) {
    std::optional<std::string> cutOffBy;
    for (;;) {
        const auto broken =
            std::find_if(waitingChecks_.begin(), waitingChecks_.end(),
                         [](Check* c) { return c->decided && RowOf(c->kind).lasting; });
        if (broken == waitingChecks_.end())
            return cutOffBy;
        const Check& check = **broken;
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
        if (check.decided)
            end(chat, check.id, CheckEnd::Got, std::string(check.decidedBy));
        else
            end(chat, check.id, CheckEnd::TimedOut);
    }
}

void Checks::dropUnreadLines() {
    std::uint64_t keepFrom = endOfHistory();
    for (const Reader& reader : readers_)
        keepFrom = std::min(keepFrom, reader.cursor);
    while (!held_.empty() && (firstHeld_ < keepFrom || held_.size() > kMaxHeldBotLines)) {
        held_.pop_front();
        ++firstHeld_;
    }
}

void Checks::decideWaiting(CheckAwaits event) {
    // By index: deciding tells the waiter, which may not touch the list, but
    // a range loop would not survive it if it did.
    for (std::size_t k = 0; k < waitingChecks_.size(); ++k)
        if (!waitingChecks_[k]->decided && RowOf(waitingChecks_[k]->kind).awaits == event)
            takeFromHistory(*waitingChecks_[k]);
}

void Checks::loggedIn() {
    ++logins_;
    loggedIn_ = true;
    decideWaiting(CheckAwaits::Login);
}

void Checks::connectionEnded() {
    ++closes_;
    loggedIn_ = false;
    decideWaiting(CheckAwaits::Close);
}

} // namespace robotenv
