// The chat events that name a user the server may already know: a leave, a
// kick or ban, a change of flags. The operator's events and the script
// commands read their texts into these, and each finds the user, logs and
// sends in one place. A known user is named as they joined, whatever the
// letter case of the text: clients key their lists by that name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace robotenv {

class Chat;
struct Link;

// The name as the roster holds it when it knows the user, else as given.
std::string KnownName(Chat& chat, std::string_view name);

// How a leave is logged: as the operator's lines, with the leave line and a
// warning when the user was missing; or as the script's, which reports the
// missing user as a script error of its own.
enum class LeaveStyle { Operator, Script };

// A user leaves: logged, and sent with the flags stored for them. False when
// the user's roster entry or user-list line was missing, which is logged
// under the given name; an unknown user's leave is not sent.
bool Leave(Chat& chat, Link& link, std::string_view name, LeaveStyle style);

// How a kick or a ban reaches the bot: the information line, then the user's
// leave, as the operator's event does; or the bare sentence, as the script's
// command does, the roster unchanged.
enum class BootStyle { InformationAndLeave, Sentence };

struct Boot {
    std::string_view name;
    std::string_view actor;
    // Empty for none.
    std::string_view reason;
};

void Kick(Chat& chat, Link& link, const Boot& boot, BootStyle style);
void Ban(Chat& chat, Link& link, const Boot& boot, BootStyle style);

} // namespace robotenv
