// The operator's event kinds, as listed in the command list.
#pragma once

#include <array>

namespace robotenv {

struct OperatorCommand {
    const char* szString;
    int nCode;
};

extern const std::array<OperatorCommand, 15> Commands;

} // namespace robotenv
