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

// Each kind's script command, and how the log names what it waited for,
// behind its script name and before its text, if it has one.
struct KindNames {
    const char* command;
    const char* subject;
};

KindNames NamesOf(CheckKind kind) {
    switch (kind) {
    case CheckKind::Contains:
        return {"await", "awaited"};
    case CheckKind::Whole:
        return {"awaitline", "awaited line"};
    case CheckKind::Pattern:
        return {"awaitre", "awaited pattern"};
    case CheckKind::Silence:
        return {"refute", "refuted"};
    case CheckKind::Login:
        return {"awaitlogin", "awaited login"};
    case CheckKind::Close:
        return {"awaitclose", "awaited close"};
    }
    return {"", ""};
}

int Milliseconds(std::chrono::milliseconds ms) {
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(ms.count(), INT_MAX));
}

} // namespace

const char* CheckCommand(CheckKind kind) {
    return NamesOf(kind).command;
}

std::uint64_t Checks::begin(std::string script, int line, std::string text, CheckKind kind) {
    Check& check = checks_.emplace_back();
    check.id = ++lastId_;
    check.script = std::move(script);
    check.line = line;
    check.kind = kind;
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
    const bool hasText = check->kind != CheckKind::Login && check->kind != CheckKind::Close;
    const std::string subject =
        hasText
            ? FormatN(kMaxLogLine, "%s: %s \"%s\"", check->script.c_str(),
                      NamesOf(check->kind).subject, check->text.c_str())
            : FormatN(kMaxLogLine, "%s: %s", check->script.c_str(), NamesOf(check->kind).subject);
    const int took = Milliseconds(check->took);
    const bool silence = check->kind == CheckKind::Silence;
    std::string outcome;
    if (how == CheckEnd::Got && check->kind == CheckKind::Login)
        outcome = FormatN(kMaxLogLine, "%s logged in after %d ms", std::string(got).c_str(), took);
    else if (how == CheckEnd::Got && check->kind == CheckKind::Close)
        outcome = FormatN(kMaxLogLine, "the connection ended after %d ms", took);
    else if (how == CheckEnd::Got)
        outcome = FormatN(kMaxLogLine, "got \"%s\" after %d ms", std::string(got).c_str(), took);
    else if (how == CheckEnd::TimedOut && silence)
        outcome = FormatN(kMaxLogLine, "not said in %d ms", timeoutMs);
    else if (how == CheckEnd::TimedOut)
        outcome = FormatN(kMaxLogLine, "timed out after %d ms", timeoutMs);
    else
        outcome = FailureWords(how);
    check->message = FormatN(kMaxLogLine, "%s -- %s", subject.c_str(), outcome.c_str());
    check->passed = silence ? how == CheckEnd::TimedOut : how == CheckEnd::Got;
    if (check->passed) {
        ++passed_;
    } else {
        ++failed_;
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
    const bool botGone = how == CheckEnd::BotGone;
    std::vector<std::uint64_t> waiting;
    for (const Check& check : checks_)
        if (check.waiting && !(botGone && OutlivesTheBot(check.kind)))
            waiting.push_back(check.id);
    for (std::uint64_t id : waiting)
        end(ctx, id, how);
    if (ctx.botLines != nullptr)
        ctx.botLines->abandonAwaits(lastId_, botGone);
}

void Checks::hear(std::string_view botLine) {
    lastBotLines_[heard_++ % kLastBotLines].assign(botLine);
}

} // namespace robotenv
