/*
 * Removes users from the chat and tells the link. Leave handles a user leaving the channel, and
 * Kick and Ban both go through Remove with their own line builders. Names are resolved to the
 * roster's spelling with KnownName before any line is built. Each path does its own logging: the
 * operator's lines are logged and sent, a leave by other styles is only sent, and the sentence
 * style of a boot is sent and logged.
 */
#include "commands/chat/user_actions.h"

#include "protocol/lines.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

namespace robotenv {

namespace {

// Logged when a leaving user's roster entry or user-list line was missing.
constexpr const char* kNotInDataList = "WARNING: User not in data list!";

// Logs and sends, as the operator's lines go.
void LogAndSend(Chat& chat, Link& link, const Line& line) {
    // Logged before it is sent.
    Log(chat, line);
    Transmit(link, line);
}

using BootLine = Line (*)(const char* name, const char* actor, const char* reason);
using BootLineWithoutReason = Line (*)(const char* name, const char* actor);

// The information line, then the leave line with flags 0, whether or not the
// user is in the roster; or only the sentence, sent and logged.
void Remove(Chat& chat, Link& link, const Boot& boot, BootStyle style, BootLine withReason,
            BootLineWithoutReason withoutReason, BootLine sentence) {
    const std::string name = KnownName(chat, boot.name);
    const std::string actor(boot.actor);
    const std::string reason(boot.reason);
    // The sentence style sends the sentence and stops there: the user stays in the roster and no
    // leave line is sent.
    if (style == BootStyle::Sentence) {
        const Line line = sentence(name.c_str(), actor.c_str(), reason.c_str());
        Transmit(link, line);
        Log(chat, line);
        return;
    }
    // Without a reason, the reasonless builder is used, so no empty reason appears in the line.
    LogAndSend(chat, link,
               reason.empty() ? withoutReason(name.c_str(), actor.c_str())
                              : withReason(name.c_str(), actor.c_str(), reason.c_str()));
    // The leave line is built before RemoveUser and always carries flags 0, whatever the user's
    // flags are. RemoveUser is called even when the user is not found, with a null entry.
    const Line leave = LeaveLine(name.c_str(), 0u);
    RemoveUser(chat, name, chat.findUser(name));
    LogAndSend(chat, link, leave);
}

} // namespace

std::string KnownName(Chat& chat, std::string_view name) {
    const User* user = chat.findUser(name);
    return user != nullptr ? user->name : std::string(name);
}

bool Leave(Chat& chat, Link& link, std::string_view name, LeaveStyle style) {
    const bool byOperator = style == LeaveStyle::Operator;
    User* entry = chat.findUser(name);
    if (entry == nullptr) {
        // A name missing from the roster still goes to RemoveUser, with a null entry. No leave
        // line is sent, and only the operator style logs the warning.
        RemoveUser(chat, name, nullptr);
        if (byOperator)
            Log(chat, kNotInDataList);
        return false;
    }
    // Name and flags are read from the entry before RemoveUser is given it, and the log and leave
    // lines use these copies.
    const std::string joined = entry->name;
    LogF(chat, "%s left channel %s", joined.c_str(), chat.channel().c_str());
    const Line leave = LeaveLine(joined.c_str(), entry->flags);
    const bool removed = RemoveUser(chat, joined, entry);
    // Only the operator style logs the leave line; it is sent in every style.
    if (byOperator) {
        if (!removed)
            Log(chat, kNotInDataList);
        Log(chat, leave);
    }
    Transmit(link, leave);
    return removed;
}

void Kick(Chat& chat, Link& link, const Boot& boot, BootStyle style) {
    Remove(chat, link, boot, style, KickedLine, KickedWithoutReasonLine, KickedSentence);
}

void Ban(Chat& chat, Link& link, const Boot& boot, BootStyle style) {
    Remove(chat, link, boot, style, BannedLine, BannedWithoutReasonLine, BannedSentence);
}

} // namespace robotenv
