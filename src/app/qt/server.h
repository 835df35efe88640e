// What the server runs on besides its front end: the sockets on the Qt event
// loop, the anti-idle timer, and the knocks of later instances on the same
// port. The front end (window or headless) has set the context's controls and
// dialogs before; this fills in the rest of the platform.
#pragma once

#include "commands/script/engine.h"
#include "platform/posix_net.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/clock.h"
#include "platform/qt/qt_alarm.h"
#include "platform/qt/qt_socket_watcher.h"
#include "platform/qt/qt_timer.h"

#include <QSocketNotifier>
#include <QTimer>

#include <functional>
#include <memory>

namespace robotenv {

struct Context;
class SingleInstance;
class Transcript;

class Server {
  public:
    // `onKnock` runs when another instance asks for this one. With a
    // `transcript`, which must outlive the server, the bot's bytes go into it.
    Server(Context& ctx, SingleInstance& instance, std::function<void()> onKnock,
           Transcript* transcript = nullptr);
    // Ends the scripts first: none may run on what is gone.
    ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Ends the scenario `seconds` from now, failed, if the server still runs.
    void endAtDeadline(int seconds);

  private:
    Context& ctx_;
    PosixNet net_;
    QtSocketWatcher watcher_;
    QtTimer antiIdle_;
    std::unique_ptr<QSocketNotifier> knocks_;
    QtEventLoop loop_;
    QTimer deadline_;
    // Context of the connection that flushes the deferred sends; it goes
    // before the sockets do.
    QObject flusher_;
    SystemClock clock_;
    QtAlarm scriptAlarm_;
    ScriptEngine scripts_;
};

} // namespace robotenv
