#include "app/startup.h"

#include "commands/script/junit_report.h"
#include "commands/script/script_file.h"
#include "session/connection.h"
#include "session/context.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace robotenv {

void ApplyOptions(Context& ctx, const Options& options) {
    ctx.debug = options.debug;
    ctx.loginScript = options.loginScript;
    ctx.scenario = options.scenario;
    ctx.antiIdlePeriodMs = options.antiIdleSeconds * 1000;
    ctx.bindAddress = options.bindAddress;
    ctx.scenarioEnd.asked =
        !options.scenario.empty() || !options.junit.empty() || options.deadlineSeconds > 0;
}

bool StartListening(Context& ctx, int port) {
    ctx.botSocket = INVALID_SOCKET;
    if (OpenListener(ctx, port) == 0)
        return false;
    if (!ctx.scenario.empty() && (ctx.scripts == nullptr || !ctx.scripts->start(ctx.scenario, 0))) {
        constexpr const char* kText = "Unable to start the scenario's thread!";
        ctx.scriptErrors.add({ctx.scenario, 0, kText, kText, ScriptFault::State});
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform(kText, BoxIcon::Stop);
    }
    return true;
}

bool NamedScriptsReadable(Context& ctx) {
    for (const std::string* name : {&ctx.loginScript, &ctx.scenario}) {
        std::string text;
        std::string message;
        if (name->empty() || ReadScript(*name, text, message))
            continue;
        if (ctx.dialogs != nullptr)
            ctx.dialogs->inform(message, BoxIcon::Warning);
        return false;
    }
    return true;
}

namespace {

// The script that stands for the scenario in the report: the scenario file,
// else the login script.
std::string ScenarioName(const Context& ctx) {
    if (!ctx.scenario.empty())
        return ctx.scenario;
    return ctx.loginScript.empty() ? "robotenv" : ctx.loginScript;
}

} // namespace

bool WriteReport(Context& ctx, const std::string& path,
                 std::chrono::steady_clock::time_point started, std::string& error) {
    ctx.checks.failWaiting(ctx, CheckEnd::ServerEnd);
    if (path.empty())
        return true;
    const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - started;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << JUnitReport(ctx.checks, ctx.scriptErrors, ctx.scenarioEnd.failure,
                       ScenarioName(ctx), ran.count());
    out.close();
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace robotenv
