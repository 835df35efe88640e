// What the bot sends, as it comes: edited, echoed, told to the wire tap and
// cut into lines.
#include "session/bot_session.h"

#include "core/format.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/login.h"
#include "session/socket_errors.h"
#include "session/transmit.h"
#include "session/verdict.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace robotenv {

namespace {

// Applies the editing bytes to a chunk in place and returns how many bytes it
// retains. A zero byte is dropped by itself, so that no line ever carries one
// and the line end after it still ends its line; it is neither retained nor
// echoed. With `origin`, each retained byte's place in the chunk as it came
// is written there.
int EditChunk(int& echo, char* chunk, int length, std::uint16_t* origin) {
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        char c = chunk[i];
        switch (c) {
        case '\0':
            break;
        case kErase:
            if (kept > 0)
                --kept;
            break;
        case kEchoToggle:
            echo = echo == 1 ? 0 : 1;
            break;
        case kLineKill:
            kept = 0;
            break;
        default:
            if (origin != nullptr)
                origin[kept] = static_cast<std::uint16_t>(i);
            chunk[kept++] = c;
        }
    }
    return kept;
}

// A chunk as it came, kept aside for the wire tap while it is edited in place,
// with the place in it of every byte the editing retained.
struct Unedited {
    std::array<char, ReceiveBuffer::kSize> bytes;
    std::array<std::uint16_t, ReceiveBuffer::kSize> origin;
};

// The password's bytes in a chunk as it came, and in what the editing kept
// of it, which is also its echo.
struct PasswordPlace {
    PasswordBytes unedited;
    PasswordBytes kept;
};

// Whether what the editing kept of a connection's first chunk begins with
// the selector byte: only then is the rest of it read.
bool BeginsWithSelector(const char* kept, int keptLength) {
    return keptLength > 0 && kept[0] == kSelectorByte;
}

// Where the password lies in a chunk of `length` bytes that came in `state`,
// found among the lines its `kept` bytes complete as the line loop below
// splits them.
PasswordPlace FindPassword(LoginState state, const char* kept, int keptLength,
                           const Unedited& unedited, int length) {
    const int line = PasswordLine(state);
    if (line < 0 ||
        (state == LoginState::AwaitingSelector && !BeginsWithSelector(kept, keptLength)))
        return {};
    const auto size = static_cast<std::size_t>(keptLength);
    std::size_t from = 0;
    for (int i = 0; i < line; ++i) {
        const auto* lf = static_cast<const char*>(std::memchr(kept + from, '\n', size - from));
        if (lf == nullptr)
            return {};
        from = static_cast<std::size_t>(lf - kept) + 1;
    }
    const auto* lf = static_cast<const char*>(std::memchr(kept + from, '\n', size - from));
    const std::size_t to = lf != nullptr ? static_cast<std::size_t>(lf - kept) : size;
    // In the chunk as it came the password reaches back to the line end
    // before it, over what was erased after that.
    PasswordPlace place;
    place.kept = {from, to};
    place.unedited = {from == 0 ? 0 : unedited.origin[from - 1] + 1u,
                      lf != nullptr ? unedited.origin[to] : static_cast<std::size_t>(length)};
    return place;
}

// Why a receive ended the connection: it failed, the bot closed its end, or
// a line filled the whole buffer without its line end.
std::string ClosedReason(int received, int error, bool full) {
    if (received == SOCKET_ERROR)
        return "receiving failed: " + ErrorDescription(error);
    return full ? FormatLine("the bot's line is longer than %d bytes", ReceiveBuffer::kLongestLine)
                : kBotDisconnected;
}

} // namespace

void BotSession::reportClosed(int received, int error, bool full) {
    Dialogs* const dialogs = link_.dialogs;
    if (dialogs == nullptr)
        return;
    if (received == SOCKET_ERROR)
        dialogs->inform(ErrorCodeText("recv", error), BoxIcon::Warning);
    else if (full)
        dialogs->inform(FormatLine("Connection closed: the bot's line is longer than %d bytes.",
                                   ReceiveBuffer::kLongestLine),
                        BoxIcon::Warning);
    else
        dialogs->inform("Connection closed by foreign host.", BoxIcon::Warning);
}

// The first chunk of a connection must begin with the selector byte, which is
// answered with the banner. What came after it in the chunk is the bot's
// input as if it had come next: a name and a password sent along with the
// selector log the bot in.
int BotSession::acceptSelector(ReceiveBuffer& buf, int kept, int received) {
    if (!BeginsWithSelector(buf.bytes.data() + buf.start, kept)) {
        disconnect(kNoSelectorByte);
        return 0;
    }
    if (chat_.debug()) {
        // The first four bytes of the buffer, each taken as a signed value.
        const auto b = [&](int i) {
            return static_cast<unsigned>(static_cast<int>(static_cast<signed char>(buf.bytes[i])));
        };
        unsigned value = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
        // The words of these debug lines are their own, as readers of old logs know them.
        LogF(chat_, "DEBUG: szString = %.8x;nLen = %d", value, received);
        Log(chat_, "DEBUG: Sending login banner...");
    }
    Transmit(link_, kLoginBanner);
    link_.loginState = LoginState::NeedName;
    buf.start += 1;
    buf.length -= 1;
    return 1;
}

int BotSession::receive(Socket s, ReceiveBuffer& buf, int& received) {
    int space = ReceiveBuffer::kSize - buf.start - buf.length;
    if (space == 0) {
        std::memmove(buf.bytes.data(), buf.bytes.data() + buf.start,
                     static_cast<std::size_t>(buf.length));
        buf.start = 0;
        space = ReceiveBuffer::kSize - buf.length;
    }
    char* chunk = buf.bytes.data() + buf.start + buf.length;
    // A full buffer receives nothing, which ends the connection as a close does.
    received = space > 0 ? link_.net->recv(s, chunk, space) : 0;
    int error = received == SOCKET_ERROR ? link_.net->lastError() : 0;
    if (received <= 0) {
        const bool full = space == 0;
        disconnect(ClosedReason(received, error, full), Hangup::Close, EndedBy::Bot);
        reportClosed(received, error, full);
        return 0;
    }

    // Only a tap costs the copy. It is told the password as this edit and
    // this login state make it, never by a reading of its own.
    WireTap* const tap = link_.wireTap;
    Unedited unedited;
    if (tap != nullptr)
        std::memcpy(unedited.bytes.data(), chunk, static_cast<std::size_t>(received));
    int kept =
        EditChunk(link_.echo, chunk, received, tap != nullptr ? unedited.origin.data() : nullptr);
    PasswordPlace password;
    if (tap != nullptr) {
        password = FindPassword(link_.loginState, chunk, kept, unedited, received);
        tap->fromBot({unedited.bytes.data(), static_cast<std::size_t>(received)},
                     password.unedited);
    }
    buf.length += kept;
    if (link_.echo != 0 && kept > 0) {
        const int echoed = link_.net->send(s, chunk, kept); // a failed echo is ignored
        if (tap != nullptr && echoed > 0)
            tap->toBot({chunk, static_cast<std::size_t>(echoed)}, password.kept);
    }

    if (link_.loginState == LoginState::AwaitingSelector &&
        acceptSelector(buf, kept, received) == 0)
        return 0;

    while (buf.length > 0) {
        char* start = buf.bytes.data() + buf.start;
        auto* lf =
            static_cast<char*>(std::memchr(start, '\n', static_cast<std::size_t>(buf.length)));
        if (lf == nullptr)
            break;
        int length = static_cast<int>(lf - start);
        *lf = '\0';
        if (length > 0 && lf[-1] == '\r')
            lf[-1] = '\0';
        buf.start += length + 1;
        buf.length -= length + 1;
        if (chat_.debug() && link_.loginState != LoginState::NeedPassword)
            LogF(chat_, "DEBUG: HandleBotLine (%s, %d)", start, received);
        if (handleLine(start) == 0)
            return 0;
        // The line may have ended the connection; what follows it is not read.
        if (link_.botSocket != s)
            return 0;
    }
    if (link_.loggedIn())
        verdict_.checks.holdUnended(
            {buf.bytes.data() + buf.start, static_cast<std::size_t>(buf.length)});
    if (buf.length == 0)
        buf.start = 0;
    return 1;
}

} // namespace robotenv
