// The operator's events, one builder per event code. Each builds its line in
// the line buffer from the typed text and says how the key press ends.
#pragma once

#include <string_view>

namespace robotenv {

struct Context;

enum class Ending {
    // Nothing more: the event was dropped, or it finished on its own; the
    // edit line keeps its text.
    Keep,
    // Only the edit line is cleared.
    Clear,
    // The line buffer is logged, sent when it is a protocol line, and the edit line
    // is cleared.
    Common,
};

// `code` is the event's code; `text` the typed text (empty for the codes
// below CMD_TEXT, which do not read it).
using EventBuilder = Ending (*)(Context& ctx, int code, std::string_view text);

// Lines that need no typed text.
Ending UserCountEvent(Context& ctx, int code, std::string_view text);
Ending TimeEvent(Context& ctx, int code, std::string_view text);

// Lines built from the typed text alone.
Ending TextEvent(Context& ctx, int code, std::string_view text);
Ending RawEvent(Context& ctx, int code, std::string_view text);
Ending UnbanEvent(Context& ctx, int code, std::string_view text);
Ending ChangeStateEvent(Context& ctx, int code, std::string_view text);
Ending SayEvent(Context& ctx, int code, std::string_view text);

// Events that change the roster or the channel.
Ending JoinEvent(Context& ctx, int code, std::string_view text);
Ending LeaveEvent(Context& ctx, int code, std::string_view text);
Ending KickOrBanEvent(Context& ctx, int code, std::string_view text);
Ending ChannelEvent(Context& ctx, int code, std::string_view text);

} // namespace robotenv
