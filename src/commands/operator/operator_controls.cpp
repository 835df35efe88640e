/*
 * Carries out the menu's stop and drop commands. Each one acts only when there is something to
 * end, logs under the operator's starter name, and leaves the ending itself to the checks, the
 * script runner and the bot session.
 */
#include "commands/operator/operator_controls.h"

#include "commands/script/flow.h"
#include "session/bot_session.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/services.h"
#include "session/status_line.h"
#include "session/verdict.h"

namespace robotenv {

bool OperatorControls::botConnected() const {
    return link_.connected();
}

void OperatorControls::stopScripts() {
    // With no script runner, or none running, nothing is logged or shown.
    if (services_.scripts == nullptr || services_.scripts->running() == 0)
        return;
    LogF(chat_, "%s: stopped the running scripts", kOperatorStarter);
    // The checks first: failing lets their scripts run on, which the stop
    // then ends.
    verdict_.checks.failWaiting(chat_, CheckEnd::ServerEnd, "stopped by the operator");
    services_.scripts->stopRunning();
    status_.say("Stopped the running scripts");
}

void OperatorControls::dropBot() {
    // Without a connection, nothing is logged and disconnect is not called.
    if (!link_.connected())
        return;
    LogF(chat_, "%s: dropped the bot's connection", kOperatorStarter);
    session_.disconnect(kOperatorDropped);
}

} // namespace robotenv
