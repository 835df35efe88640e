// What the server runs on besides its front end: the sockets on the Qt event
// loop, the anti-idle timer, the scripts' alarm and engine, the deadline, and
// the knocks of later instances on the same port. It fills in the platform of
// the bot's link and the services; the front end has given them their boxes.
#pragma once

#include "app/options.h"
#include "commands/script/engine.h"
#include "platform/clock.h"
#include "platform/posix_net.h"
#include "platform/qt/qt_alarm.h"
#include "platform/qt/qt_socket_watcher.h"
#include "platform/qt/qt_timer.h"
#include "protocol/faulty_net.h"
#include "protocol/wire_recorder.h"

#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace robotenv {

class EventLoop;
class SingleInstance;
class StatusLine;
class Transcript;

class Server {
  public:
    // `onKnock` runs when another instance asks for this one. With a
    // `transcript`, which must outlive the server, the bot's bytes go into it.
    // The wire has the faults the options name, its random choices seeded
    // with theirs or, without one, with a seed of its own. The scenario's end
    // is told to `loop`, which must outlive the server.
    Server(ScriptScope scope, StatusLine& status, EventLoop& loop, SingleInstance& instance,
           std::function<void()> onKnock, const Options& options,
           Transcript* transcript = nullptr);
    // Ends the scripts first: none may run on what is gone. What the wire
    // still holds back goes out.
    ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Ends the scenario `seconds` from now, failed, if the server still runs.
    void endAtDeadline(int seconds);

    // At the server's end: the listener closes, then what waits for the bot
    // is sent before its connection closes, for kEndWait at most; the log and
    // the transcript say what did not go.
    void closeBotConnection();
    static constexpr std::chrono::milliseconds kEndWait{5000};

  private:
    ScriptScope scope_;
    PosixNet net_;
    QtSocketWatcher watcher_;
    QtTimer antiIdle_;
    std::unique_ptr<QSocketNotifier> knocks_;
    SystemClock clock_;
    QtAlarm wireAlarm_;
    FaultyNet wire_;
    Transcript* transcript_;
    std::unique_ptr<WireRecorder> recorder_;
    QTimer deadline_;
    // Context of the connection that flushes the deferred sends; it goes
    // before the sockets do.
    QObject flusher_;
    QtAlarm scriptAlarm_;
    ScriptEngine scripts_;
    QtAlarm loginAlarm_;
};

} // namespace robotenv
