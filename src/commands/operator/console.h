// The operator's event console: the command list and the edit line.
#pragma once

#include <string_view>

namespace robotenv {

struct Context;
struct OperatorEvent;

// Fills the command list of a console just opened and selects its default
// event.
void FillCommandList(Context& ctx);

// One key-down of Enter in the edit line: performs the event chosen in the
// command list with the edit line's text.
void OnEditEnter(Context& ctx);

// Performs `event` with `typed` as the edit line's text, as Enter does; only
// its first line counts, as the edit line holds one line.
void PerformOperatorEvent(Context& ctx, const OperatorEvent& event, std::string_view typed);

} // namespace robotenv
