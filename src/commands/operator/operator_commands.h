// The operator's event kinds, as listed in the command list.
#pragma once

#include <array>

namespace robotenv {

struct Context;

struct OperatorCommand {
    const char* szString;
    int nCode;
};

extern const std::array<OperatorCommand, 15> Commands;

// Fills the command list of a console just opened and selects its default
// event.
void FillCommandList(Context& ctx);

} // namespace robotenv
