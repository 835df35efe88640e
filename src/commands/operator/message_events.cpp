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
    return Emit(ctx, build(Field(text, 0, first).c_str(),
                           SpeakerFlags(text.substr(first + 1, second - first - 1)),
                           Field(text, second + 1).c_str()));
}

} // namespace

Ending UserCountEvent(Context& ctx, std::string_view) {
    Transmit(ctx, UserCountLine(ctx.chat.userCount()));
    return Ending::Clear;
}

Ending TimeEvent(Context& ctx, std::string_view) {
    Transmit(ctx, kTimeLine);
    return Ending::Clear;
}

// Information and Error: the whole text, empty or not.
Ending InformationEvent(Context& ctx, std::string_view text) {
    return Emit(ctx, InfoLine(Field(text, 0).c_str()));
}

Ending ErrorEvent(Context& ctx, std::string_view text) {
    return Emit(ctx, ErrorLine(Field(text, 0).c_str()));
}

Ending RawEvent(Context& ctx, std::string_view text) {
    return Emit(ctx, Line(text));
}

// Name, then the actor: all after the first space.
Ending UnbanEvent(Context& ctx, std::string_view text) {
    const std::size_t first = NameEnd(text);
    return Emit(ctx, UnbannedLine(Field(text, 0, first).c_str(), Field(text, first + 1).c_str()));
}

// Name and flags; the roster is neither consulted nor changed. Flags without a
// hexadecimal number give 0x10 here and when a user speaks, as the script
// commands give them, so that an event looks the same to the bot whether the
// operator or a script makes it up.
Ending ChangeStateEvent(Context& ctx, std::string_view text) {
    const std::size_t first = NameEnd(text);
    return Emit(ctx,
                UserFlagsLine(Field(text, 0, first).c_str(), SpeakerFlags(text.substr(first + 1))));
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
