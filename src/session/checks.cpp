#include "session/checks.h"

#include "core/format.h"
#include "session/context.h"
#include "session/log.h"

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
    return "";
}

int Milliseconds(std::chrono::milliseconds ms) {
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(ms.count(), INT_MAX));
}

} // namespace

std::uint64_t Checks::begin(std::string script, int line, std::string text) {
    Check& check = checks_.emplace_back();
    check.id = ++lastId_;
    check.script = std::move(script);
    check.line = line;
    check.text = std::move(text);
    check.began = std::chrono::steady_clock::now();
    ++waiting_;
    // Only ended checks are let go; waiting ones are few, one per script.
    while (checks_.size() > kKeptChecks && !checks_.front().waiting)
        checks_.pop_front();
    return check.id;
}

Check* Checks::find(std::uint64_t id) {
    // Recent checks are looked for, so from the back.
    for (auto it = checks_.rbegin(); it != checks_.rend(); ++it)
        if (it->id == id)
            return &*it;
    return nullptr;
}

bool Checks::end(Context& ctx, std::uint64_t id, CheckEnd how, std::string_view got,
                 int timeoutMs) {
    Check* check = find(id);
    if (check == nullptr || !check->waiting)
        return false;
    check->waiting = false;
    --waiting_;
    check->took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - check->began);
    const char* script = check->script.c_str();
    const char* text = check->text.c_str();
    if (how == CheckEnd::Got) {
        check->passed = true;
        ++passed_;
        check->message = FormatN(kMaxLogLine, "%s: awaited \"%s\" -- got \"%s\" after %d ms",
                                 script, text, std::string(got).c_str(), Milliseconds(check->took));
    } else {
        ++failed_;
        check->message =
            how == CheckEnd::TimedOut
                ? FormatN(kMaxLogLine, "%s: awaited \"%s\" -- timed out after %d ms", script, text,
                          timeoutMs)
                : FormatN(kMaxLogLine, "%s: awaited \"%s\" -- %s", script, text, FailureWords(how));
        for (std::size_t k = heard_ - std::min(heard_, kLastBotLines); k < heard_; ++k)
            check->lastBotLines.push_back(lastBotLines_[k % kLastBotLines]);
    }
    // The server's own end is no event of the scenario: the report shows it.
    if (how != CheckEnd::ServerEnd)
        Log(ctx, check->message);
    return true;
}

void Checks::failWaiting(Context& ctx, CheckEnd how) {
    if (waiting_ == 0)
        return;
    std::vector<std::uint64_t> waiting;
    for (const Check& check : checks_)
        if (check.waiting)
            waiting.push_back(check.id);
    for (std::uint64_t id : waiting)
        end(ctx, id, how);
    if (ctx.botLines != nullptr)
        ctx.botLines->abandonAwaits(lastId_);
}

void Checks::hear(std::string_view botLine) {
    lastBotLines_[heard_++ % kLastBotLines].assign(botLine);
}

} // namespace robotenv
