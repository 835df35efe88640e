// The process-wide state of the server, owned by the event-loop thread. Every
// operation takes the context it works on; tests build a fresh one each.
#pragma once

#include "core/format.h"
#include "core/version.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/net.h"
#include "platform/timer.h"
#include "protocol/login_state.h"
#include "protocol/receive_buffer.h"
#include "protocol/wire_tap.h"
#include "session/chat.h"
#include "session/checks.h"
#include "session/recorder.h"
#include "session/scenario_end.h"
#include "session/script_errors.h"
#include "session/status_line.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

namespace robotenv {

struct Context;

// Starts scripts and ends them.
class ScriptStarter {
  public:
    virtual ~ScriptStarter() = default;
    // Starts a script after `delaySeconds`; false when it cannot be started.
    virtual bool start(const std::string& fileName, int delaySeconds) = 0;
    // Ends every script at once; none runs anything more.
    virtual void endAll() = 0;
};

// What the layer of commands does for the session. The session calls these
// without depending on that layer; InstallCommands fills them in.
struct CommandHooks {
    // One line of the logged-in bot: a writable, terminated text without its
    // line end.
    int (*botLine)(Context& ctx, char* line) = nullptr;
    // The console has just been switched on for a new bot: the operator's
    // command list is to be filled.
    void (*consoleOpened)(Context& ctx) = nullptr;
};

struct Context {

    // The one thread that may touch the context: the one that built it and
    // runs the event loop. Logging and sending check it in debug builds.
    std::thread::id ownerThread = std::this_thread::get_id();

    // What the window or the headless front end shows.
    Chat chat;
    StatusLine status;

    // Platform services.
    Dialogs* dialogs = nullptr;
    Timer* antiIdleTimer = nullptr;
    Net* net = nullptr;
    ScriptStarter* scripts = nullptr;
    // Set while the session may be recorded.
    SessionRecorder* recorder = nullptr;
    // Told every byte exchanged with the bot; none when no transcript is kept.
    WireTap* wireTap = nullptr;
    EventLoop* eventLoop = nullptr;
    CommandHooks commands;

    // Options.
    int debug = 0;
    std::string loginScript;
    // The script run once the server listens; none when empty.
    std::string scenario;
    int antiIdlePeriodMs = 120000;
    // The address the listener binds to, in network order; 0 for any.
    uint32_t bindAddress = 0;

    // Sockets and the connection.
    Socket listenSocket = INVALID_SOCKET;
    Socket botSocket = INVALID_SOCKET;
    SockAddrIn botAddress;
    uint32_t hostAddress = 0;
    int echo = 1;
    LoginState loginState = LoginState::AwaitingSelector;
    ReceiveBuffer receiveBuffer;

    // The scenario's verdict: the checks of all scripts since start, and the
    // failures of scripts' own lines.
    Checks checks;
    ScriptErrors scriptErrors;
    ScenarioEnd scenarioEnd;
};

} // namespace robotenv
