#include "script/runner.h"

#include "platform/files.h"
#include "script/interpreter.h"
#include "script/line_assembly.h"
#include "script/scenario.h"
#include "shell/context.h"
#include "shell/format.h"

#include <string_view>

namespace robotenv {

namespace {

// The longest text of the box for a script that cannot be opened.
constexpr std::size_t kMaxOpenErrorText = 2047;

} // namespace

std::string VariableValue(const Context& ctx, ScriptVariable variable) {
    switch (variable) {
    case ScriptVariable::Users:
        return std::to_string(ctx.nUsers);
    case ScriptVariable::Channel:
        return ctx.szChannel;
    case ScriptVariable::BotName:
        return ctx.szBotName;
    }
    return {};
}

namespace {

void ExecuteText(ScriptThread& thread, Context& ctx, const std::string& szScript,
                 std::string_view text) {
    LineAssembler assembler(text);
    // Read on the owning thread when the assembly reaches them, so they see
    // what the lines before did. Should the script be stopped meanwhile, the
    // value stays empty and the line is never executed.
    const LineAssembler::Lookup lookup = [&](ScriptVariable variable) {
        std::string value;
        thread.onOwner([&] { value = VariableValue(ctx, variable); });
        return value;
    };
    std::string line;
    while (assembler.next(line, lookup)) {
        int result = 1;
        long sleepMs = 0;
        std::optional<BotLineAwait> await;
        if (!thread.onOwner([&] {
                result = ExecuteScriptLine(ctx, szScript.c_str(), line.data(), sleepMs, &await);
            }))
            return;
        if (result == 0)
            return;
        if (sleepMs > 0 && !thread.wait(std::chrono::milliseconds(sleepMs)))
            return;
        if (await) {
            std::optional<std::string> got;
            if (!thread.awaitBotLine(await->szText, std::chrono::milliseconds(await->nMs), got))
                return;
            if (!thread.onOwner([&] { ReportAwait(ctx, szScript.c_str(), *await, got); }))
                return;
        }
    }
}

} // namespace

void RunScript(ScriptThread& thread, Context& ctx, const std::string& szScript, int nDelay) {
    if (szScript.empty())
        return;
    // A negative delay means no wait at all.
    if (nDelay > 0 && !thread.wait(std::chrono::seconds(nDelay)))
        return;
    std::string text;
    std::string error;
    if (!ReadFileStart(szScript, kScriptTextSize, text, error)) {
        const std::string message = FormatN(kMaxOpenErrorText, "Unable to open script %.256s: %s",
                                            szScript.c_str(), error.c_str());
        thread.onOwner([&] {
            if (ctx.dialogs != nullptr)
                ctx.dialogs->inform(message, BoxIcon::Warning);
        });
        return;
    }
    ExecuteText(thread, ctx, szScript, text);
}

} // namespace robotenv
