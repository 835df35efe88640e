#include "script_check.h"

#include "fuzz_check.h"
#include "known_text.h"

#include "commands/script/interpreter.h"
#include "core/format.h"
#include "protocol/line_formats.h"
#include "support/fakes.h"

#include <optional>

namespace robotenv::fuzz {

namespace {

// The lines script commands send.
const std::vector<std::string_view> kScriptLines = {
    kInfoFormat,
    kErrorFormat,
    kChannelFormat,
    kUserFormat,
    kJoinFormat,
    kLeaveFormat,
    kTalkFormat,
    kWhisperFromFormat,
    kEmoteFormat,
    kUserFlagsFormat,
    kBannedSentence,
    kBannedWithoutReasonSentence,
    kKickedSentence,
    kKickedWithoutReasonSentence,
};

bool IsCommand(const std::string& line, std::string_view word) {
    return line.size() > word.size() && line[0] == '/' &&
           StartsWithNoCase(std::string_view(line).substr(1), word);
}

// The text after the first space of `text`, or none.
std::string AfterSpace(const std::string& text) {
    const std::size_t space = text.find(' ');
    return space == std::string::npos ? std::string() : text.substr(space + 1);
}

} // namespace

int ExecuteChecked(test::World& world, test::FakeBot& bot, const std::string& scriptName,
                   std::string line) {
    Context& ctx = world.ctx;
    const std::string original = line;
    const std::vector<std::string> logBefore = world.window.eventLog.lines;
    const auto rosterBefore = std::ssize(ctx.roster);
    const int usersBefore = ctx.reportedUserCount;
    const std::size_t startedBefore = world.scripts.started.size();

    long sleepMs = -1;
    std::optional<BotLineAwait> await;
    const int result = ExecuteScriptLine(ctx, scriptName.c_str(), line.data(), sleepMs, await);

    const std::string sent = bot.take();
    const bool started = world.scripts.started.size() == startedBefore + 1;
    FUZZ_CHECK(world.scripts.started.size() <= startedBefore + 1);
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(sleepMs >= 0);
    if (sleepMs > 0)
        FUZZ_CHECK(IsCommand(original, "s"));
    // Only a started successor or the end of the scenario stops a script.
    if (result == 0)
        FUZZ_CHECK((IsCommand(original, "ex") && started) || IsCommand(original, "q"));
    if (IsCommand(original, "q"))
        FUZZ_CHECK(result == 0);
    if (await) {
        FUZZ_CHECK(IsCommand(original, "a") && await->ms >= 0);
        FUZZ_CHECK(!await->text.empty() && await->text == AfterSpace(AfterSpace(original)));
    }
    if (started) {
        FUZZ_CHECK(IsCommand(original, "ex") || IsCommand(original, "r"));
        FUZZ_CHECK_SAYING(world.scripts.started.back().first == AfterSpace(AfterSpace(original)),
                          EscapeBytes(world.scripts.started.back().first));
    }

    const char first = original.empty() ? '\0' : original[0];
    if (first >= '0' && first <= '9') {
        FUZZ_CHECK(sent == original + "\r\n");
        FUZZ_CHECK(world.window.eventLog.lines.back() == original.substr(0, kMaxLogLine));
    } else if (first == '/') {
        FUZZ_CHECK_SAYING(IsLinesOf(sent, kScriptLines, 1, true),
                          "line " + EscapeBytes(original) + " sent " + EscapeBytes(sent));
        // What a command sends comes from its own line.
        if (IsValidUtf8(original))
            FUZZ_CHECK_SAYING(IsValidUtf8(sent), "line " + EscapeBytes(original) +
                                                     " sent not UTF-8 " + EscapeBytes(sent));
    } else {
        FUZZ_CHECK(sent.empty() && world.window.eventLog.lines == logBefore);
    }

    CheckWindow(ctx);
    if (IsCommand(original, "chann") && original.find(' ') != std::string::npos) {
        FUZZ_CHECK(std::ssize(ctx.roster) == 1 && ctx.reportedUserCount == usersBefore);
    } else {
        // Only a channel change sets the roster apart from the count.
        FUZZ_CHECK(ctx.reportedUserCount - usersBefore == std::ssize(ctx.roster) - rosterBefore);
    }
    return result;
}

} // namespace robotenv::fuzz
