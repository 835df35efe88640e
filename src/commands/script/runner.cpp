#include "commands/script/runner.h"

#include "commands/script/interpreter.h"
#include "commands/script/line_assembly.h"
#include "commands/script/scenario.h"
#include "commands/script/script_error.h"
#include "core/format.h"
#include "platform/files.h"
#include "session/context.h"

#include <string_view>

namespace robotenv {

namespace {

// The longest text of the box for a script that cannot be opened.
constexpr std::size_t kMaxOpenErrorText = 2047;

constexpr int kLinesPerVisit = 256;

} // namespace

std::string VariableValue(const Context& ctx, ScriptVariable variable) {
    switch (variable) {
    case ScriptVariable::Users:
        return std::to_string(ctx.reportedUserCount);
    case ScriptVariable::Channel:
        return ctx.channel;
    case ScriptVariable::BotName:
        return ctx.botName;
    }
    return {};
}

namespace {

void ExecuteText(ScriptThread& thread, const std::string& scriptName, std::string_view text) {
    LineAssembler assembler(text);
    // Lines are assembled and executed on the owning thread, one after the
    // other, in one visit until a line asks for a sleep or for a wait on the
    // bot: a variable is read when the assembly reaches it, after the line
    // before it has run, as it would be one line at a time, and the script
    // costs one hand-over per sleep instead of several per line.
    std::string line;
    bool more = true;
    while (more) {
        long sleepMs = 0;
        std::optional<BotLineAwait> await;
        const bool ran = thread.onOwner([&](Context& ctx) {
            const LineAssembler::Lookup lookup = [&ctx](ScriptVariable variable) {
                return VariableValue(ctx, variable);
            };
            // A long run of lines without a wait is split over several
            // visits, so that the bot and the operator are served meanwhile.
            for (int run = 0; run < kLinesPerVisit && (more = assembler.next(line, lookup));
                 ++run) {
                if (ExecuteScriptLine(ctx, scriptName.c_str(), assembler.lineNumber(), line.data(),
                                      sleepMs, await) == 0) {
                    more = false;
                    return;
                }
                if (sleepMs > 0 || await)
                    return;
            }
        });
        if (!ran)
            return;
        if (sleepMs > 0 && !thread.wait(std::chrono::milliseconds(sleepMs)))
            return;
        if (await) {
            std::optional<std::string> got;
            if (!thread.awaitBotLine(*await, got))
                return;
            if (!thread.onOwner([&](Context& ctx) { ReportAwait(ctx, *await, got); }))
                return;
        }
    }
}

} // namespace

bool ReadScript(const std::string& scriptName, std::string& text, std::string& message) {
    std::string error;
    switch (ReadWholeFile(scriptName, kMaxScriptFile, text, error)) {
    case FileRead::Done:
        return true;
    case FileRead::TooLarge:
        error = "file is larger than 1 MiB";
        break;
    case FileRead::Unopened:
        break;
    }
    message = FormatN(kMaxOpenErrorText, "Unable to open script %.256s: %s", scriptName.c_str(),
                      error.c_str());
    return false;
}

void RunScript(ScriptThread& thread, const std::string& scriptName, int delaySeconds) {
    if (scriptName.empty())
        return;
    // A negative delay means no wait at all.
    if (delaySeconds > 0 && !thread.wait(std::chrono::seconds(delaySeconds)))
        return;
    std::string text;
    std::string message;
    if (!ReadScript(scriptName, text, message)) {
        thread.onOwner([&](Context& ctx) { ReportUnopenedScript(ctx, scriptName, message); });
        return;
    }
    ExecuteText(thread, scriptName, text);
}

} // namespace robotenv
