#include "commands/operator/console.h"

#include "commands/operator/command_list.h"
#include "commands/operator/events.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/transmit.h"

#include <cctype>
#include <string>

namespace robotenv {

namespace {

// Of a pasted text that spans several lines only the first is taken, as a
// one-line edit control keeps it: a line break would otherwise split the
// protocol line the bot receives in two.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

} // namespace

std::string EventText(const OperatorEvent& event, std::string_view typed) {
    return std::string(event.readsText() ? FirstLine(typed) : std::string_view());
}

Ending Emit(Chat& chat, Link& link, std::string_view line) {
    Log(chat, line);
    // Only protocol lines go to the bot; other raw text is a note in the log.
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
        Transmit(link, line);
    return Ending::Clear;
}

void LogCommandList(Chat& chat) {
    if (!chat.debug())
        return;
    const std::vector<int> places = CommandListPlaces();
    for (std::size_t k = 0; k < kOperatorEvents.size(); ++k) {
        const OperatorEvent& row = kOperatorEvents[k];
        LogF(chat, "DEBUG: Adding \"%.*s\" (code %d); returned %d and 1",
             static_cast<int>(row.label.size()), row.label.data(), row.code, places[k]);
    }
}

const OperatorEvent* ChosenEvent(int code) {
    return FindOperatorEvent(code == -1 ? kTalkEventCode : code);
}

std::string_view ExpectedText(const OperatorEvent* event) {
    if (event == nullptr)
        return {};
    return event->readsText() ? event->fields : kNoTextNeeded;
}

bool TakesText(const OperatorEvent& event, std::string_view typed) {
    return event.takes(EventText(event, typed));
}

bool PlayOperatorEvent(Chat& chat, Link& link, const OperatorEvent& event, std::string_view text) {
    const std::string taken = EventText(event, text);
    if (!event.takes(taken))
        return false;
    event.perform(chat, link, taken);
    return true;
}

} // namespace robotenv
