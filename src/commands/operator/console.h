// The operator's event console: the command list and the edit line.
#pragma once

#include <string_view>

namespace robotenv {

struct Context;
struct OperatorEvent;

// The most characters of typed text an event reads, as a buffer of 255 bytes
// holds them; with the event's own words they make its protocol line.
inline constexpr int kEditLineLength = 254;

// What the edit line shows, greyed, while it is empty, for an event that
// reads no text.
inline constexpr std::string_view kNoTextNeeded = "(no text needed; press Enter)";

// Fills the command list of a console just opened and selects its default
// event.
void FillCommandList(Context& ctx);

// One key-down of Enter in the edit line: performs the event chosen in the
// command list with the edit line's text.
void OnEditEnter(Context& ctx);

// What the edit line is to hold for the event chosen in the command list: its
// fields, as "NAME FLAGS TEXT", or kNoTextNeeded; empty while none is chosen.
std::string_view ExpectedText(const Context& ctx);

// Performs `event` with `typed` as the edit line's text, as Enter does; only
// its first line counts, as the edit line holds one line.
void PerformOperatorEvent(Context& ctx, const OperatorEvent& event, std::string_view typed);

// Performs `event` with `text` for a script: the same lines logged and sent
// and the same roster change as from the console, while the operator's edit
// line and status bar are left alone and nothing is recorded. False when the
// event was dropped for a missing field.
bool PlayOperatorEvent(Context& ctx, const OperatorEvent& event, std::string_view text);

} // namespace robotenv
