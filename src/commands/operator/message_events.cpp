#include "commands/operator/events.h"
#include "commands/operator/fields.h"
#include "core/format.h"
#include "protocol/lines.h"
#include "session/context.h"
#include "session/roster.h"
#include "session/transmit.h"

namespace robotenv {

namespace {

// Talk, Whisper and Emote: name, flags field (possibly empty), then the
// message, spaces included. The name need not be in the roster.
Ending Say(Context& ctx, std::string_view text, SpeechLine build) {
    const std::size_t first = NameEnd(text);
    const std::size_t second = text.find(' ', first + 1);
    build(ctx.lineBuffer, Field(text, 0, first).c_str(),
          SpeakerFlags(text.substr(first + 1, second - first - 1)),
          Field(text, second + 1).c_str());
    return Ending::Common;
}

} // namespace

Ending UserCountEvent(Context& ctx, std::string_view) {
    UserCountLine(ctx.lineBuffer, ctx.chat.userCount());
    Transmit(ctx, ctx.lineBuffer);
    return Ending::Clear;
}

Ending TimeEvent(Context& ctx, std::string_view) {
    ctx.lineBuffer = kTimeLine;
    Transmit(ctx, ctx.lineBuffer);
    return Ending::Clear;
}

// Information and Error: the whole text, empty or not.
Ending InformationEvent(Context& ctx, std::string_view text) {
    InfoLine(ctx.lineBuffer, Field(text, 0).c_str());
    return Ending::Common;
}

Ending ErrorEvent(Context& ctx, std::string_view text) {
    ErrorLine(ctx.lineBuffer, Field(text, 0).c_str());
    return Ending::Common;
}

Ending RawEvent(Context& ctx, std::string_view text) {
    ctx.lineBuffer = Cut(text, kMaxLine);
    return Ending::Common;
}

// Name, then the actor: all after the first space.
Ending UnbanEvent(Context& ctx, std::string_view text) {
    const std::size_t first = NameEnd(text);
    UnbannedLine(ctx.lineBuffer, Field(text, 0, first).c_str(), Field(text, first + 1).c_str());
    return Ending::Common;
}

// Name and flags; the roster is neither consulted nor changed. Flags without a
// hexadecimal number give 0x10 here and when a user speaks, as the script
// commands give them, so that an event looks the same to the bot whether the
// operator or a script makes it up.
Ending ChangeStateEvent(Context& ctx, std::string_view text) {
    const std::size_t first = NameEnd(text);
    UserFlagsLine(ctx.lineBuffer, Field(text, 0, first).c_str(),
                  SpeakerFlags(text.substr(first + 1)));
    return Ending::Common;
}

Ending TalkEvent(Context& ctx, std::string_view text) {
    return Say(ctx, text, TalkLine);
}

Ending WhisperEvent(Context& ctx, std::string_view text) {
    return Say(ctx, text, WhisperFromLine);
}

Ending EmoteEvent(Context& ctx, std::string_view text) {
    return Say(ctx, text, EmoteLine);
}

} // namespace robotenv
