#include "script_check.h"

#include "fuzz_check.h"
#include "known_text.h"

#include "commands/operator/events.h"
#include "commands/operator/operator_input.h"
#include "commands/script/interpreter.h"
#include "core/format.h"
#include "protocol/line_formats.h"
#include "protocol/net_fault.h"
#include "support/fakes.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace robotenv::fuzz {

namespace {

// The lines script commands send.
const std::vector<std::string_view> kScriptLines = {
    kInfoFormat,     kErrorFormat,     kBroadcastFormat,
    kChannelFormat,  kUserFormat,
    kJoinFormat,     kLeaveFormat,
    kTalkFormat,     kWhisperFromFormat,
    kEmoteFormat,    kUserFlagsFormat,
    kBannedSentence, kBannedWithoutReasonSentence,
    kKickedSentence, kKickedWithoutReasonSentence,
};

// The lines the operator's events send, besides a raw line, which is sent
// as written.
const std::vector<std::string_view> kOperatorLines = {
    kInfoFormat,
    kErrorFormat,
    kBroadcastFormat,
    kChannelFormat,
    kJoinFormat,
    kLeaveFormat,
    kTalkFormat,
    kWhisperFromFormat,
    kEmoteFormat,
    kUserFlagsFormat,
    kKickedFormat,
    kKickedWithoutReasonFormat,
    kBannedFormat,
    kBannedWithoutReasonFormat,
    kUnbannedFormat,
    kUserCountFormat,
    kTimeLine,
};

// A command named by its first letters ("/t", "/talk").
bool IsCommand(const std::string& line, std::string_view word) {
    return line.size() > word.size() && line[0] == '/' &&
           StartsWithNoCase(std::string_view(line).substr(1), word);
}

// A command named by its whole word only ("/quit", never "/quiet" or "/q").
bool IsWholeCommand(const std::string& line, std::string_view word) {
    if (line.empty() || line[0] != '/')
        return false;
    const std::string_view rest = std::string_view(line).substr(1);
    return EqualsNoCase(rest.substr(0, rest.find(' ')), word);
}

// The whole-word commands that begin a check.
const std::vector<std::string_view> kCheckCommands = {
    "await", "awaitline", "awaitre", "refute", "awaitlogin", "awaitclose", "flood", "never"};

bool IsCheckCommand(const std::string& line) {
    return std::any_of(kCheckCommands.begin(), kCheckCommands.end(),
                       [&](std::string_view word) { return IsWholeCommand(line, word); });
}

// Whether a line that runs nothing looks like a command all the same: blanks
// or tabs before a "/", or a whole-word command without its "/".
bool LooksLikeACommand(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    if (first > 0)
        return line[first] == '/';
    const std::string word = line.substr(0, line.find(' '));
    for (std::string_view command : {"broadcast", "drop", "net", "op", "quit"})
        if (EqualsNoCase(word, command))
            return true;
    return std::any_of(kCheckCommands.begin(), kCheckCommands.end(),
                       [&](std::string_view command) { return EqualsNoCase(word, command); });
}

// A pattern's match takes time linear in the line: a long line that makes a
// backtracking matcher take exponential time takes it well under this.
void CheckLinearMatch(Check check, const std::string& line) {
    std::string longLine;
    while (longLine.size() < 64 * 1024)
        longLine += line.empty() ? std::string("a") : line;
    for (const std::string& text : {longLine, std::string(64 * 1024, 'a') + "!"}) {
        const auto began = std::chrono::steady_clock::now();
        RowOf(check.kind).matches(check, StreamLine{text, 0, 0});
        FUZZ_CHECK(std::chrono::steady_clock::now() - began < std::chrono::seconds(2));
    }
}

// The text after the first space of `text`, or none.
// A view into `text`: what an operator line parsed from it points into must
// outlive the parse.
std::string_view AfterSpace(std::string_view text) {
    const std::size_t space = text.find(' ');
    return space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
}

// An operator event reads the first line of its text only, as the one-line
// edit control keeps a pasted text.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// A "/net" line that names a reset, whatever its letter case and blanks.
bool IsNetReset(const std::string& line) {
    NetFault fault;
    std::string error;
    return IsWholeCommand(line, "net") && ReadNetFault(AfterSpace(line), fault, error) &&
           fault.kind == NetFault::Kind::Reset;
}

} // namespace

int ExecuteChecked(test::World& world, test::FakeBot& bot, const std::string& scriptName,
                   std::string line, bool strayDollar) {
    Chat& chat = world.chat;
    Link& link = world.link;
    Verdict& verdict = world.verdict;
    ScriptScope& scope = world.scope;
    const std::string original = line;
    const auto logBefore = world.view.log;
    const auto rosterBefore = std::ssize(chat.users());
    const int usersBefore = chat.userCount();
    const std::size_t startedBefore = world.scripts.started.size();
    const int checksBefore = verdict.checks.count();
    const int errorsBefore = verdict.scriptErrors.count();
    const Socket botBefore = link.botSocket;

    ScriptLinePause pause{-1, 0};
    const int result =
        ExecuteScriptLine(scope, scriptName.c_str(), 1, line.data(), pause, 0, strayDollar);
    const long sleepMs = pause.sleepMs;
    const Check* await =
        pause.awaitedCheck == 0 ? nullptr : verdict.checks.find(pause.awaitedCheck);

    const std::string sent = bot.take();
    // An operator's event, if the line is one, and the text it reads.
    const bool isOp = IsWholeCommand(original, "op");
    const OperatorLine op = isOp ? ParseOperatorLine(AfterSpace(original)) : OperatorLine{};
    const std::string_view opText = FirstLine(op.text);
    const bool started = world.scripts.started.size() == startedBefore + 1;
    FUZZ_CHECK(world.scripts.started.size() <= startedBefore + 1);
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(sleepMs >= 0);
    if (sleepMs > 0)
        FUZZ_CHECK(IsCommand(original, "s"));
    // Only a started successor or the end of the scenario stops a script.
    if (result == 0)
        FUZZ_CHECK((IsCommand(original, "ex") && started) || IsWholeCommand(original, "quit"));
    if (IsWholeCommand(original, "quit"))
        FUZZ_CHECK(result == 0);
    // A line fails at most once, and only a command line can, or a raw line
    // that would send to the bot with none connected.
    const int errors = verdict.scriptErrors.count() - errorsBefore;
    const std::string sentNothing = scriptName + ":1: " + Quoted(original).substr(0, 200);
    const bool unsent = errors == 1 && verdict.scriptErrors.kept().back().message.starts_with(
                                           sentNothing) &&
                        verdict.scriptErrors.kept().back().message.ends_with(
                            " sent nothing: no bot is connected");
    FUZZ_CHECK(errors == 0 || (errors == 1 && !original.empty() && original[0] == '/') || unsent);
    // Only with no bot connected, and then nothing else happens.
    if (unsent)
        FUZZ_CHECK(botBefore == INVALID_SOCKET && sent.empty() && result == 1 &&
                   world.view.log.back() == verdict.scriptErrors.kept().back().message);
    // A check is begun by a whole-word check command that is well formed;
    // it waits, with or without a bot, for its time, its line or the next
    // bot's.
    const int checks = verdict.checks.count() - checksBefore;
    FUZZ_CHECK(checks == 0 || (checks == 1 && IsCheckCommand(original) && errors == 0));
    if (pause.awaitedCheck != 0)
        FUZZ_CHECK(checks == 1 && await != nullptr && await->waiting);
    if (checks == 1 && !RowOf(verdict.checks.kept().back().kind).lasting)
        FUZZ_CHECK(pause.awaitedCheck != 0);
    // A check that lost a "$" is not begun: it would look for another text.
    if (strayDollar && IsCheckCommand(original))
        FUZZ_CHECK(checks == 0 && errors == 1);
    // A flood limit and a line never to be said last while the scenario goes
    // on: nothing waits for them, and with no place in the stream the second
    // looks only at lines still to come.
    if (checks == 1 && IsWholeCommand(original, "flood"))
        FUZZ_CHECK(pause.awaitedCheck == 0 && verdict.checks.kept().back().flood.has_value() &&
                   verdict.checks.kept().back().waiting);
    if (checks == 1 && IsWholeCommand(original, "never"))
        FUZZ_CHECK(pause.awaitedCheck == 0 && verdict.checks.kept().back().waiting &&
                   RowOf(verdict.checks.kept().back().kind).outlivesTheBot);
    if (await) {
        FUZZ_CHECK(IsWholeCommand(original, CheckCommand(await->kind)) && await->timeoutMs >= 0);
        if (await->kind == CheckKind::Login || await->kind == CheckKind::Close)
            FUZZ_CHECK(await->text.empty());
        else
            FUZZ_CHECK(!await->text.empty() && await->text == AfterSpace(AfterSpace(original)));
        FUZZ_CHECK((await->pattern != nullptr) == (await->kind == CheckKind::Pattern));
        if (await->pattern != nullptr)
            CheckLinearMatch(*await, original);
    }
    // Only a drop or a network reset ends the connection, and it logs so;
    // a reset resets it.
    const bool dropped = botBefore != INVALID_SOCKET && link.botSocket == INVALID_SOCKET;
    const bool reset = IsNetReset(original);
    FUZZ_CHECK(dropped ==
               (botBefore != INVALID_SOCKET && (IsWholeCommand(original, "drop") || reset)));
    if (dropped) {
        const std::string said = scriptName + (reset ? ": reset the bot's connection"
                                                     : ": dropped the bot's connection");
        FUZZ_CHECK(std::find(world.view.log.begin(), world.view.log.end(), said) !=
                   world.view.log.end());
        FUZZ_CHECK(world.net.peers[botBefore].resetByUs == reset);
    }
    if (started) {
        FUZZ_CHECK(IsCommand(original, "ex") || IsCommand(original, "r"));
        FUZZ_CHECK_SAYING(world.scripts.started.back().first == AfterSpace(AfterSpace(original)),
                          EscapeBytes(world.scripts.started.back().first));
    }

    const char first = original.empty() ? '\0' : original[0];
    if (first >= '0' && first <= '9') {
        // Sent only to a bot that is there: after a "drop" none is, and the
        // line sends nothing.
        FUZZ_CHECK(sent == (botBefore != INVALID_SOCKET ? original + "\r\n" : std::string()));
        FUZZ_CHECK(unsent == (botBefore == INVALID_SOCKET));
        const auto& log = world.view.log;
        if (!unsent)
            FUZZ_CHECK(std::find(log.begin(), log.end(), original.substr(0, kMaxLogLine)) !=
                       log.end());
    } else if (isOp) {
        // An operator's event: a raw one is sent as written (its first line),
        // a boot sends its information line and the leave line, every other
        // one line.
        const bool raw = op.kind == OperatorLine::Event && op.event->label == "Raw";
        if (raw && !opText.empty() && opText[0] >= '0' && opText[0] <= '9')
            FUZZ_CHECK(sent == Cut(opText, kLineLimit) + "\r\n");
        else
            FUZZ_CHECK_SAYING(IsLinesOf(sent, kOperatorLines, 2, true),
                              "line " + EscapeBytes(original) + " sent " + EscapeBytes(sent));
        if (IsValidUtf8(original))
            FUZZ_CHECK(IsValidUtf8(sent));
    } else if (first == '/') {
        FUZZ_CHECK_SAYING(IsLinesOf(sent, kScriptLines, 1, true),
                          "line " + EscapeBytes(original) + " sent " + EscapeBytes(sent));
        // What a command sends comes from its own line.
        if (IsValidUtf8(original))
            FUZZ_CHECK_SAYING(IsValidUtf8(sent), "line " + EscapeBytes(original) +
                                                     " sent not UTF-8 " + EscapeBytes(sent));
    } else if (LooksLikeACommand(original)) {
        // It runs nothing, but says so in one line.
        const auto& log = world.view.log;
        FUZZ_CHECK(sent.empty());
        FUZZ_CHECK(log.back().starts_with(scriptName + ": warning: line 1 does not run: "));
        FUZZ_CHECK(std::equal(logBefore.begin() + (log.size() == logBefore.size() ? 1 : 0),
                              logBefore.end(), log.begin(), log.end() - 1));
    } else {
        FUZZ_CHECK(sent.empty() && world.view.log == logBefore);
    }

    CheckWindow(world);
    const bool opChannel =
        op.kind == OperatorLine::Event && op.event->label == "Channel" && !opText.empty();
    if (dropped) {
        // The bot's leaving leaves the roster as it was and counts no one.
        FUZZ_CHECK(std::ssize(chat.users()) == rosterBefore && chat.userCount() == 0);
    } else if (!unsent &&
               ((IsCommand(original, "chann") && original.find(' ') != std::string::npos) ||
                opChannel)) {
        FUZZ_CHECK(std::ssize(chat.users()) == 1 && chat.userCount() == usersBefore);
    } else {
        // Only a channel change sets the roster apart from the count.
        FUZZ_CHECK(chat.userCount() - usersBefore == std::ssize(chat.users()) - rosterBefore);
    }
    return result;
}

} // namespace robotenv::fuzz
