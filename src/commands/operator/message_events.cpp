#include "commands/chat/user_actions.h"
#include "commands/operator/events.h"
#include "commands/operator/fields.h"
#include "core/format.h"
#include "protocol/lines.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/roster.h"
#include "session/transmit.h"

namespace robotenv {

namespace {

// Talk, Whisper and Emote: name, flags field (possibly empty), then the
// message, spaces included. The name need not be in the roster.
Ending Say(Chat& chat, Link& link, std::string_view text, SpeechLine build) {
    const std::size_t first = NameEnd(text);
    const std::size_t second = text.find(' ', first + 1);
    return Emit(chat, link,
                build(Field(text, 0, first).c_str(),
                      SpeakerFlags(text.substr(first + 1, second - first - 1)),
                      Field(text, second + 1).c_str()));
}

} // namespace

Ending UserCountEvent(Chat& chat, Link& link, std::string_view) {
    Transmit(link, UserCountLine(chat.userCount()));
    return Ending::Clear;
}

Ending TimeEvent(Chat&, Link& link, std::string_view) {
    Transmit(link, kTimeLine);
    return Ending::Clear;
}

// Information, Error and Broadcast: the whole text, empty or not.
Ending InformationEvent(Chat& chat, Link& link, std::string_view text) {
    return Emit(chat, link, InfoLine(Field(text, 0).c_str()));
}

Ending ErrorEvent(Chat& chat, Link& link, std::string_view text) {
    return Emit(chat, link, ErrorLine(Field(text, 0).c_str()));
}

Ending BroadcastEvent(Chat& chat, Link& link, std::string_view text) {
    return Emit(chat, link, BroadcastLine(Field(text, 0).c_str()));
}

Ending RawEvent(Chat& chat, Link& link, std::string_view text) {
    return Emit(chat, link, Line(text));
}

// Name, then the actor: all after the first space.
Ending UnbanEvent(Chat& chat, Link& link, std::string_view text) {
    const std::size_t first = NameEnd(text);
    return Emit(chat, link,
                UnbannedLine(Field(text, 0, first).c_str(), Field(text, first + 1).c_str()));
}

// Name and flags; the roster names a user it knows, and is not changed. Flags without a
// hexadecimal number give 0x10 here and when a user speaks, as the script
// commands give them, so that an event looks the same to the bot whether the
// operator or a script makes it up.
Ending ChangeStateEvent(Chat& chat, Link& link, std::string_view text) {
    const std::size_t first = NameEnd(text);
    return Emit(chat, link,
                UserFlagsLine(KnownName(chat, text.substr(0, first)).c_str(),
                              SpeakerFlags(text.substr(first + 1))));
}

Ending TalkEvent(Chat& chat, Link& link, std::string_view text) {
    return Say(chat, link, text, TalkLine);
}

Ending WhisperEvent(Chat& chat, Link& link, std::string_view text) {
    return Say(chat, link, text, WhisperFromLine);
}

Ending EmoteEvent(Chat& chat, Link& link, std::string_view text) {
    return Say(chat, link, text, EmoteLine);
}

} // namespace robotenv
