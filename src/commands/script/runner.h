// The script runner: the body of one script's thread.
#pragma once

#include "commands/script/interpreter.h"
#include "commands/script/line_assembly.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace robotenv {

struct Context;

// A script file is read whole; a larger one than this does not run at all:
// running the start of a file would report lost lines as success.
inline constexpr std::size_t kMaxScriptFile = 1024 * 1024;

// What a script's thread may do besides reading its file: wait, and have work
// done on the thread that owns the context. The script's thread holds no
// context: it reaches one only as the argument of that work.
class ScriptThread {
  public:
    using OwnerWork = std::function<void(Context&)>;

    virtual ~ScriptThread() = default;
    // False when the script must end instead of going on.
    virtual bool wait(std::chrono::milliseconds duration) = 0;
    // Runs `work` on the owning thread, handing it the context, and returns
    // once it has run; false when it was not run and the script must end.
    virtual bool onOwner(const OwnerWork& work) = 0;
    // Waits up to the await's time for what it looks for: a line of the bot,
    // among the lines after this script's last match (or its start), left in
    // `line`; or a login or the close this script has not counted yet, an
    // empty `line`. None when the time ran out or the wait for its check was
    // abandoned. False when the script must end. A thread that hears nothing
    // of the bot only waits out the time.
    virtual bool awaitBotLine(const BotLineAwait& await, std::optional<std::string>& line) {
        line.reset();
        return wait(std::chrono::milliseconds(await.ms));
    }
};

// Reads a script file whole into `text`. False when it cannot be opened or is
// too large: `message` then says so, as the box shows it.
bool ReadScript(const std::string& scriptName, std::string& text, std::string& message);

// The current value of a script variable.
std::string VariableValue(const Context& ctx, ScriptVariable variable);

// Waits out the delay, reads the script and executes its lines one after the
// other, each on the owning thread.
void RunScript(ScriptThread& thread, const std::string& scriptName, int delaySeconds);

} // namespace robotenv
