#include "commands/operator/operator_console.h"

#include "commands/operator/command_list.h"
#include "commands/operator/console.h"
#include "commands/operator/events.h"
#include "commands/operator/operator_input.h"
#include "commands/script/flow.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/services.h"
#include "session/status_line.h"

namespace robotenv {

OperatorConsole::OperatorConsole(Chat& chat, Link& link, StatusLine& status, Services& services)
    : chat_(chat), link_(link), status_(status), services_(services) {}

bool OperatorConsole::perform(const OperatorEvent& event, std::string_view typed) {
    // A longer text is cut there, as typing it into the edit line would.
    const std::string text = EventText(event, typed.substr(0, kEditLineLength));
    if (!event.takes(text)) {
        // The event log and the bot see nothing of it.
        status_.say(std::string(event.label) + " needs " + std::string(event.fields) +
                    ": nothing was sent");
        return false;
    }
    const Ending ending = event.perform(chat_, link_, text);
    // What an earlier event left there is no longer news.
    status_.clear();
    if (services_.recorder != nullptr)
        services_.recorder->operatorEvent(event.label, text);
    return ending != Ending::Done;
}

void OperatorConsole::setMultiChannel(bool on) {
    chat_.setMultiChannel(on);
    if (services_.recorder != nullptr)
        services_.recorder->operatorEvent(kMultiChannel, on ? kOn : kOff);
}

std::string OperatorConsole::handleLine(std::string_view line) {
    // An empty line asks for nothing, not even a hint.
    if (line.empty())
        return {};
    OperatorLine parsed = ParseOperatorLine(line);
    // The console is only there while a bot is connected, as in the window; a
    // line that names no event gets its hint all the same.
    if (parsed.kind != OperatorLine::Unknown && !link_.connected())
        return "No bot is connected; the event is dropped.";
    switch (parsed.kind) {
    case OperatorLine::Event:
        perform(*parsed.event, parsed.text);
        return {};
    case OperatorLine::MultiChannelOn:
    case OperatorLine::MultiChannelOff:
        setMultiChannel(parsed.kind == OperatorLine::MultiChannelOn);
        return {};
    case OperatorLine::Unknown:
        break;
    }
    std::string hint = "Unknown event; a line is an event and its text, e.g. \"Talk Bob 0 hi\". "
                       "Events: ";
    for (const OperatorEvent* event : CommandListOrder())
        hint += std::string(event->label) + ", ";
    hint += std::string(kMultiChannelOn) + ", " + std::string(kMultiChannelOff) + ".";
    return hint;
}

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
