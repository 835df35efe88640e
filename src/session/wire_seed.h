// The seed of the wire's random choices, logged once when faults that make
// them first come into effect, so that a failing run can be repeated.
#pragma once

namespace robotenv {

class Chat;
struct Link;

void TellWireSeed(Chat& chat, Link& link);

} // namespace robotenv
