#include "commands/operator/operator_console.h"

#include "commands/script/flow.h"
#include "session/link.h"
#include "session/services.h"

namespace robotenv {

OperatorConsole::OperatorConsole(Chat& chat, Link& link, StatusLine& status, Services& services)
    : chat_(chat), link_(link), status_(status), services_(services) {}

void OperatorConsole::runScript(const std::string& fileName) {
    RunScriptForOperator(chat_, link_, status_, services_.scripts, fileName);
}

bool OperatorConsole::mayClose() {
    if (!link_.connected() || services_.dialogs == nullptr)
        return true;
    return services_.dialogs->askYesNo("There is an active bot connection.  Closing this server\n"
                                       "will disconnect the bot.  Do you wish to continue?",
                                       BoxIcon::Stop);
}

bool OperatorConsole::botLoggedIn() const {
    return link_.loggedIn();
}

} // namespace robotenv
