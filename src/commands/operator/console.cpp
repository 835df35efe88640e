#include "commands/operator/console.h"

#include "commands/operator/events.h"
#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/log.h"
#include "session/transmit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace robotenv {

namespace {

// The edit line is read as into a buffer of 255 bytes: at most 254 characters.
constexpr int kInputBound = 255;

// The event taken when nothing is selected or the selection carries no code.
constexpr int kTalk = CMD_TEXT + EID_TALK;

struct ConsoleEvent {
    int nCode;
    EventBuilder build;
};

constexpr std::array<ConsoleEvent, 15> kEvents = {{
    {EID_USERS, UserCountEvent},
    {EID_TIME, TimeEvent},
    {CMD_TEXT + EID_INFO, TextEvent},
    {CMD_TEXT + EID_ERROR, TextEvent},
    {CMD_RAW, RawEvent},
    {CMD_TEXT + EID_UNBAN, UnbanEvent},
    {CMD_TEXT + EID_KICK, KickOrBanEvent},
    {CMD_TEXT + EID_BAN, KickOrBanEvent},
    {CMD_TEXT + EID_JOIN, JoinEvent},
    {CMD_TEXT + EID_LEAVE, LeaveEvent},
    {CMD_TEXT + EID_CHANNELJOIN, ChannelEvent},
    {CMD_TEXT + EID_USERFLAGS, ChangeStateEvent},
    {CMD_TEXT + EID_TALK, SayEvent},
    {CMD_TEXT + EID_WHISPER, SayEvent},
    {CMD_TEXT + EID_EMOTE, SayEvent},
}};

int SelectedCode(const ComboBox& list) {
    int selection = list.curSel();
    int code = selection == -1 ? -1 : list.itemData(selection);
    return code == -1 ? kTalk : code;
}

// The edit line holds one line. Of a pasted text that spans several only the
// first line is taken, as a one-line edit control keeps it: a line break
// would otherwise split the protocol line the bot receives in two.
std::string TypedText(const EditLine& edit) {
    std::string text = edit.text(kInputBound);
    text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    return text;
}

const ConsoleEvent* FindEvent(int code) {
    for (const ConsoleEvent& row : kEvents)
        if (row.nCode == code)
            return &row;
    return nullptr;
}

void Finish(Context& ctx, Ending ending) {
    if (ending == Ending::Keep)
        return;
    if (ending == Ending::Common) {
        Log(ctx, ctx.lineBuffer);
        // Only protocol lines go to the bot; other raw text is a note in the log.
        if (!ctx.lineBuffer.empty() && std::isdigit(static_cast<unsigned char>(ctx.lineBuffer[0])))
            Transmit(ctx, ctx.lineBuffer);
    }
    ctx.controls.edit->setText("");
}

} // namespace

void OnEditEnter(Context& ctx) {
    const int code = SelectedCode(*ctx.controls.commandList);
    const ConsoleEvent* event = FindEvent(code);
    if (event == nullptr)
        return;
    // The lines that need no typed text leave it unread.
    const std::string typed = code >= CMD_TEXT ? TypedText(*ctx.controls.edit) : "";
    Finish(ctx, event->build(ctx, code, typed));
}

} // namespace robotenv
