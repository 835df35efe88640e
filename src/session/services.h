// What the session calls on beyond the bot's link and the chat: message
// boxes, the scripts, a recording of the session, the event loop, and the
// layer of commands.
#pragma once

#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "session/recorder.h"

#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

class Chat;
struct Link;

// Starts scripts and ends them.
// The most scripts that run at once: a script that starts itself cannot
// grow past it.
inline constexpr int kMostScripts = 1000;

class ScriptStarter {
  public:
    virtual ~ScriptStarter() = default;
    // Starts a script after `delaySeconds`; false when it cannot be started.
    virtual bool start(const std::string& fileName, int delaySeconds) = 0;
    // How many scripts run now.
    virtual int running() const = 0;
    // Ends every script at once; none runs anything more.
    virtual void endAll() = 0;
    // Ends the scripts running now; later ones may start.
    virtual void stopRunning() = 0;
};

// What the layer of commands does for the session. The session calls these
// without depending on that layer; InstallCommands fills them in.
struct CommandHooks {
    // One line of the logged-in bot, without its line end, once the session
    // has logged and heard it: its slash command is answered.
    void (*answerBotLine)(Chat& chat, Link& link, std::string_view line) = nullptr;
    // The console has just been opened for a new bot.
    void (*consoleOpened)(Chat& chat) = nullptr;
};

struct Services {
    Dialogs* dialogs = nullptr;
    ScriptStarter* scripts = nullptr;
    // The script started each time a bot logs in; none when empty.
    std::string loginScript;
    // The run's flood limit, a lasting check of each connection from its
    // login on; none when empty.
    std::string floodLimit;
    // The information lines each login sends between the name line and the
    // channel line.
    std::vector<std::string> welcome;
    // How many of the next logins are refused.
    int refuseLogins = 0;
    // Set while the session may be recorded.
    SessionRecorder* recorder = nullptr;
    EventLoop* eventLoop = nullptr;
    CommandHooks commands;
};

} // namespace robotenv
