// The bot's lines as the login reads them: its name, its password, then chat.
#include "session/login.h"

#include "core/format.h"
#include "core/line.h"
#include "protocol/lines.h"
#include "session/bot_session.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/services.h"
#include "session/transmit.h"
#include "session/verdict.h"

#include <cstring>

namespace robotenv {

void BotSession::takeName(char* line) {
    // A name longer than a bot name holds is cut to its first 15 characters.
    chat_.setBotName(Cut(line, kMaxUserName));
    Transmit(link_, "Password:");
    link_.loginState = LoginState::NeedPassword;
    std::memset(line, 0, std::strlen(line));
}

void BotSession::startScript(const std::string& script, const char* failure) {
    if (services_.scripts != nullptr && services_.scripts->start(script, 0))
        return;
    verdict_.scriptErrors.add({script, 0, failure, failure, ScriptFault::State});
    if (services_.dialogs != nullptr)
        services_.dialogs->inform(failure, BoxIcon::Stop);
}

void BotSession::startLoginScript() {
    if (!services_.loginScript.empty())
        startScript(services_.loginScript, "Unable to start login thread!");
}

// The run's flood limit watches each connection from its login on. Its text
// was read when the options were: it reads again.
void BotSession::watchRunFloodLimit() {
    CheckTerms terms;
    std::string error;
    if (!services_.floodLimit.empty() && PrepareFloodLimit(services_.floodLimit, terms, error))
        verdict_.checks.begin("--flood", 0, services_.floodLimit, CheckKind::Flood, 0, 0,
                              std::move(terms));
}

void BotSession::refuseLogin() {
    --services_.refuseLogins;
    LogF(chat_, "%s login as %s refused", AddressText(link_.botAddress.addr).c_str(),
         chat_.botName().c_str());
    // Not logged in, the line gets no line end of its own: it is given one,
    // and one before it that ends the prompt, as the name line has, so that a
    // client reads it as a line of its own.
    Transmit(link_, "\r\n" + std::string(ErrorLine(kLoginRefusedText).view()) + "\r\n");
    disconnect(kLoginRefused);
}

void BotSession::takePassword(char* line) {
    // The password is never compared, kept or logged.
    std::memset(line, 0, std::strlen(line));
    if (services_.refuseLogins > 0) {
        refuseLogin();
        return;
    }
    link_.loginState = LoginState::LoggedIn;
    if (link_.antiIdleTimer == nullptr || !link_.antiIdleTimer->start(link_.antiIdlePeriodMs))
        LogF(chat_, "Unable to set timer -- disabling %s", kAntiIdleLine);
    Transmit(link_, UniqueNameLine(chat_.botName().c_str()));
    LogF(chat_, "%s logging in as %s...", AddressText(link_.botAddress.addr).c_str(),
         chat_.botName().c_str());
    for (const std::string& welcome : services_.welcome)
        Transmit(link_, InfoLine(welcome.c_str()));
    Channel(chat_, link_, kFirstChannel);
    verdict_.observers.loggedIn({chat_.botName()});
    // Before the login script starts: its own awaits of a login count this one.
    verdict_.checks.loggedIn();
    chat_.setBotLoggedIn();
    watchRunFloodLimit();
    if (services_.recorder != nullptr)
        services_.recorder->botLoggedIn();
    startLoginScript();
}

// A logged-in bot's line is its talk in the channel: heard by the checks and
// a recording, logged, and answered when it is a slash command. A line beyond
// a flood limit fails it, and a strict limit cuts the bot off before the line
// is answered: false then.
bool BotSession::takeChat(std::string_view line) {
    verdict_.checks.hear(line);
    if (services_.recorder != nullptr)
        services_.recorder->botLine(line);
    if (chat_.debug())
        Log(chat_, "DEBUG: Line completed -- parsing");
    Log(chat_, JoinLine({chat_.channel(), ": <", chat_.botName(), "> ", line}));
    if (const auto cutOffBy = verdict_.checks.endBrokenLimits(chat_)) {
        LogF(chat_, "%s: dropped the bot's connection", cutOffBy->c_str());
        disconnect(kFloodDropped);
        return false;
    }
    if (services_.commands.answerBotLine != nullptr)
        services_.commands.answerBotLine(chat_, link_, line);
    return true;
}

int BotSession::handleLine(char* line) {
    switch (link_.loginState) {
    case LoginState::NeedName:
        takeName(line);
        break;
    case LoginState::NeedPassword:
        takePassword(line);
        break;
    case LoginState::LoggedIn:
        if (!takeChat(line))
            return 0;
        break;
    case LoginState::AwaitingSelector:
        // The selector is taken before the lines of its chunk are read.
        break;
    }
    return 1;
}

int PasswordLine(LoginState state) {
    switch (state) {
    case LoginState::AwaitingSelector:
    case LoginState::NeedName:
        return 1;
    case LoginState::NeedPassword:
        return 0;
    case LoginState::LoggedIn:
        break;
    }
    return -1;
}

} // namespace robotenv
