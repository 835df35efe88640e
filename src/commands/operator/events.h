// The operator's events: one row each, with the label the command list shows,
// the fields the edit line must hold and the check that it holds them, and the
// function that performs it.
#pragma once

#include <array>
#include <string_view>

namespace robotenv {

class Chat;
struct Link;

// How a performed event leaves the edit line.
enum class Ending {
    // It keeps its text.
    Done,
    // It is cleared.
    Clear,
};

// Logs the line an event made and, when it is a protocol line, sends it: how
// most events end.
Ending Emit(Chat& chat, Link& link, std::string_view line);

struct OperatorEvent {
    std::string_view label;
    // The number the command list keeps with the entry; -debug shows it.
    int code;
    // What the edit line must hold, in order and separated by single spaces;
    // empty for an event that reads no text.
    std::string_view fields;
    // Whether the typed text holds those fields. A text that does not drops
    // the event: nothing is logged or sent, the operator is told so, and the
    // edit line keeps its text to be mended.
    bool (*takes)(std::string_view text);
    // Builds and sends the event from a typed text that it takes.
    Ending (*perform)(Chat& chat, Link& link, std::string_view text);
    // Chosen in the command list when a console opens; one row is.
    bool chosenFirst = false;

    bool readsText() const { return !fields.empty(); }
};

// The code of Talk: the event taken when the command list selects nothing.
inline constexpr int kTalkEventCode = 146;

// In the order the command list is filled.
extern const std::array<OperatorEvent, 16> kOperatorEvents;

// The row whose code is `code`, or none.
const OperatorEvent* FindOperatorEvent(int code);
// The row chosen when a console opens.
const OperatorEvent& FirstChosenEvent();

// Lines that need no typed text.
Ending UserCountEvent(Chat& chat, Link& link, std::string_view text);
Ending TimeEvent(Chat& chat, Link& link, std::string_view text);

// Lines built from the typed text alone.
Ending InformationEvent(Chat& chat, Link& link, std::string_view text);
Ending ErrorEvent(Chat& chat, Link& link, std::string_view text);
Ending BroadcastEvent(Chat& chat, Link& link, std::string_view text);
Ending RawEvent(Chat& chat, Link& link, std::string_view text);
Ending UnbanEvent(Chat& chat, Link& link, std::string_view text);
Ending ChangeStateEvent(Chat& chat, Link& link, std::string_view text);
Ending TalkEvent(Chat& chat, Link& link, std::string_view text);
Ending WhisperEvent(Chat& chat, Link& link, std::string_view text);
Ending EmoteEvent(Chat& chat, Link& link, std::string_view text);

// Events that change the roster or the channel.
Ending JoinEvent(Chat& chat, Link& link, std::string_view text);
Ending LeaveEvent(Chat& chat, Link& link, std::string_view text);
Ending KickEvent(Chat& chat, Link& link, std::string_view text);
Ending BanEvent(Chat& chat, Link& link, std::string_view text);
Ending ChannelEvent(Chat& chat, Link& link, std::string_view text);

} // namespace robotenv
