/*
 * Steps of start-up and of the end that need no front end: the options are copied into the chat,
 * the link, the services and the verdict; the listener opens before the scenario's thread starts;
 * named scripts are test-read so that a failure shows early; and at the end, waiting checks fail
 * before any JUnit report is written.
 */
#include "app/startup.h"

#include "commands/script/junit_report.h"
#include "commands/script/script_file.h"
#include "platform/files.h"
#include "session/bot_session.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/services.h"
#include "session/verdict.h"

namespace robotenv {

void ApplyOptions(const Options& options, Chat& chat, Link& link, Services& services,
                  Verdict& verdict) {
    chat.setDebug(options.debug != 0);
    services.loginScript = options.loginScript;
    services.floodLimit = options.flood;
    services.welcome = options.welcomeLines;
    services.refuseLogins = options.refuseLogins;
    chat.setListsBot(options.listBot);
    // The option is in seconds and the link counts milliseconds, so 30 becomes 30000.
    link.antiIdlePeriodMs = options.antiIdleSeconds * 1000;
    link.loginTimeoutSeconds = options.loginTimeoutSeconds;
    link.bindAddress = options.bindAddress;
    // A scenario, a report file or a positive deadline each asks for a verdict on its own; a
    // deadline of 0 with neither of the others does not.
    verdict.end.asked =
        !options.scenario.empty() || !options.junit.empty() || options.deadlineSeconds > 0;
}

bool StartListening(BotSession& session, int port, const std::string& scenario) {
    if (!session.openListener(port))
        return false;
    if (!scenario.empty())
        session.startScript(scenario, "Unable to start the scenario's thread!");
    return true;
}

bool NamedScriptsReadable(Dialogs* dialogs, const std::string& loginScript,
                          const std::string& scenario) {
    for (const std::string* name : {&loginScript, &scenario}) {
        std::string text;
        std::string message;
        // The text read is thrown away, since only whether the read succeeds counts. An empty name
        // is skipped, so with neither script named the answer is true.
        if (name->empty() || ReadScript(*name, text, message))
            continue;
        if (dialogs != nullptr)
            dialogs->inform(message, BoxIcon::Warning);
        // The first unreadable script ends the check, so the scenario is not tried after a failed
        // login script; with dialogs null the reason is not shown.
        return false;
    }
    return true;
}

namespace {

// The script that stands for the scenario in the report: the scenario file,
// else the login script.
std::string ScenarioName(const Options& options) {
    if (!options.scenario.empty())
        return options.scenario;
    return options.loginScript.empty() ? "robotenv" : options.loginScript;
}

} // namespace

bool WriteReport(Verdict& verdict, const RunTally& tally, Chat& chat, const Options& options,
                 std::chrono::steady_clock::time_point started, std::string& error) {
    // Waiting checks fail even when no report file is named, so they are settled before the early
    // return.
    verdict.checks.failWaiting(chat, CheckEnd::ServerEnd);
    if (options.junit.empty())
        return true;
    const std::chrono::duration<double> ran = std::chrono::steady_clock::now() - started;
    return WriteWholeFile(options.junit,
                          JUnitReport(tally, ScenarioName(options), ran.count()),
                          error);
}

} // namespace robotenv
