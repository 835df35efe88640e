// What the server runs on besides its front end: the sockets on the Qt event
// loop, the anti-idle timer, and the knocks of later instances on the same
// port. The front end (window or headless) has set the context's controls and
// dialogs before; this fills in the rest of the platform.
#pragma once

#include "platform/posix_net.h"
#include "platform/qt/qt_owner_queue.h"
#include "platform/qt/qt_socket_watcher.h"
#include "platform/qt/qt_timer.h"
#include "script/engine.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace robotenv {

struct Context;
class SingleInstance;

class Server {
  public:
    // `onKnock` runs when another instance asks for this one.
    Server(Context& ctx, SingleInstance& instance, std::function<void()> onKnock);
    // Ends the scripts first: none may outlive what they work on.
    ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

  private:
    Context& ctx_;
    PosixNet net_;
    QtSocketWatcher watcher_;
    QtTimer antiIdle_;
    std::unique_ptr<QSocketNotifier> knocks_;
    // Context of the connection that flushes the deferred sends; it goes
    // before the sockets do.
    QObject flusher_;
    QtOwnerQueue owner_;
    ScriptEngine scripts_;
};

} // namespace robotenv
