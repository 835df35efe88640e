// The bot's link: the listener and the one connection with its login state,
// the bytes received and not yet read as lines, and what they run on: the
// socket layer, the tap that hears every byte, the anti-idle timer, and the
// boxes their failures are shown in. Owned by the thread that runs the event
// loop; sending checks it in debug builds.
#pragma once

#include "platform/dialogs.h"
#include "platform/net.h"
#include "platform/alarm.h"
#include "platform/timer.h"
#include "protocol/faulty_net.h"
#include "protocol/line_formats.h"
#include "protocol/login_state.h"
#include "protocol/receive_buffer.h"
#include "protocol/wire_tap.h"

#include <cstdint>
#include <thread>

namespace robotenv {

struct Link {
    const std::thread::id ownerThread = std::this_thread::get_id();

    Net* net = nullptr;
    // The faults of the wire to the bot, which `net` goes through; none where
    // there is no wire (a check of script files, a test).
    FaultyNet* faults = nullptr;
    // Told every byte exchanged with the bot; none when no transcript is kept.
    WireTap* wireTap = nullptr;
    Timer* antiIdleTimer = nullptr;
    // Rings when a connection has had its time to log in; none where no
    // connection is timed.
    Alarm* loginAlarm = nullptr;
    Dialogs* dialogs = nullptr;

    // The address the listener binds to, in network order; 0 for any.
    uint32_t bindAddress = 0;
    int antiIdlePeriodMs = kAntiIdleSeconds * 1000;
    // A connection not logged in this long after it came is closed; 0 for
    // no limit.
    int loginTimeoutSeconds = kLoginTimeoutSeconds;

    Socket listenSocket = INVALID_SOCKET;
    Socket botSocket = INVALID_SOCKET;
    SockAddrIn botAddress;
    // This host's own address, under which a bot on it is shown.
    uint32_t hostAddress = 0;
    int echo = 1;
    LoginState loginState = LoginState::AwaitingSelector;
    ReceiveBuffer receiveBuffer;

    bool connected() const { return botSocket != INVALID_SOCKET; }
    bool loggedIn() const { return connected() && loginState == LoginState::LoggedIn; }
};

} // namespace robotenv
