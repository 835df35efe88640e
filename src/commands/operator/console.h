// The operator's event console: the command list and the edit line.
#pragma once

namespace robotenv {

struct Context;

// One key-down of Enter in the edit line: builds the event chosen in the
// command list from the edit line's text.
void OnEditEnter(Context& ctx);

} // namespace robotenv
