#include "commands/operator/events.h"
#include "commands/operator/fields.h"
#include "core/format.h"
#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/roster.h"
#include "session/transmit.h"

namespace robotenv {

namespace {

const char* Template(int code) {
    return szMessages[code - CMD_TEXT];
}

} // namespace

Ending UserCountEvent(Context& ctx, int, std::string_view) {
    FormatLineTo(ctx.lineBuffer, szMessages[EID_USERS], ctx.reportedUserCount);
    Transmit(ctx, ctx.lineBuffer);
    return Ending::Clear;
}

Ending TimeEvent(Context& ctx, int, std::string_view) {
    ctx.lineBuffer = szMessages[EID_TIME];
    Transmit(ctx, ctx.lineBuffer);
    return Ending::Clear;
}

// Information and Error: the whole text, empty or not.
Ending TextEvent(Context& ctx, int code, std::string_view text) {
    FormatLineTo(ctx.lineBuffer, Template(code), Field(text, 0).c_str());
    return Ending::Common;
}

Ending RawEvent(Context& ctx, int, std::string_view text) {
    ctx.lineBuffer = Cut(text, kMaxLine);
    return Ending::Common;
}

// Name, then the actor: all after the first space.
Ending UnbanEvent(Context& ctx, int, std::string_view text) {
    std::size_t first = text.find(' ');
    if (first == kNoSpace)
        return Ending::Keep;
    FormatLineTo(ctx.lineBuffer, szMessages[EID_UNBAN], Field(text, 0, first).c_str(),
                 Field(text, first + 1).c_str());
    return Ending::Common;
}

// Name and flags; the roster is neither consulted nor changed. Flags without a
// hexadecimal number give 0x10 here and in SayEvent, as the script commands
// give them, so that an event looks the same to the bot whether the operator
// or a script makes it up.
Ending ChangeStateEvent(Context& ctx, int, std::string_view text) {
    std::size_t first = text.find(' ');
    if (first == kNoSpace)
        return Ending::Keep;
    FormatLineTo(ctx.lineBuffer, szMessages[EID_USERFLAGS], Field(text, 0, first).c_str(),
                 SpeakerFlags(text.substr(first + 1)));
    return Ending::Common;
}

// Talk, Whisper and Emote: name, flags field (possibly empty), then the message,
// spaces included. The name need not be in the roster.
Ending SayEvent(Context& ctx, int code, std::string_view text) {
    std::size_t first = text.find(' ');
    std::size_t second = first == kNoSpace ? kNoSpace : text.find(' ', first + 1);
    if (second == kNoSpace)
        return Ending::Keep;
    FormatLineTo(ctx.lineBuffer, Template(code), Field(text, 0, first).c_str(),
                 SpeakerFlags(text.substr(first + 1, second - first - 1)),
                 Field(text, second + 1).c_str());
    return Ending::Common;
}

} // namespace robotenv
