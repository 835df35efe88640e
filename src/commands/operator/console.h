// The operator's events as the console takes them: which event an entry of
// the command list stands for, what its edit line is to hold, whether a text
// is taken.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

class Chat;
struct Link;
struct OperatorEvent;

// The most characters of typed text an event reads, as a buffer of 255 bytes
// holds them; with the event's own words they make its protocol line.
inline constexpr int kEditLineLength = 254;

// What the edit line shows, greyed, while it is empty, for an event that
// reads no text.
inline constexpr std::string_view kNoTextNeeded = "(no text needed; press Enter)";

// With -debug, logs how the command list of a console just opened is filled.
void LogCommandList(Chat& chat);

// The event that the command-list entry carrying `code` stands for: Talk when
// no entry is chosen (-1); none when no event has the code.
const OperatorEvent* ChosenEvent(int code);

// What the edit line is to hold for `event`: its fields, as "NAME FLAGS
// TEXT", or kNoTextNeeded; empty for none.
std::string_view ExpectedText(const OperatorEvent* event);

// The text `event` reads of what was typed: its first line, as the edit line
// holds one line, or none for an event that reads no text.
std::string EventText(const OperatorEvent& event, std::string_view typed);

// Whether `event` takes `typed` as the edit line's text, rather than being
// dropped for a missing field; as Enter reads it, only its first line counts.
bool TakesText(const OperatorEvent& event, std::string_view typed);

// Performs `event` with `text` for a script: the same lines logged and sent
// and the same roster change as from the console, while the status line is
// left alone and nothing is recorded. False when the event was dropped for a
// missing field.
bool PlayOperatorEvent(Chat& chat, Link& link, const OperatorEvent& event, std::string_view text);

} // namespace robotenv
