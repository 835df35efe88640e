// Socket readiness from the Qt event loop, one notifier per socket and
// direction.
#pragma once

#include "platform/posix_net.h"

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <map>

namespace robotenv {

class QtSocketWatcher : public SocketWatcher {
  public:
    QtSocketWatcher(std::function<void(Socket)> onReadable, std::function<void(Socket)> onWritable);

    void watch(Socket s, bool readable, bool writable) override;
    void forget(Socket s) override;

  private:
    struct Notifiers {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    QSocketNotifier* make(Socket s, QSocketNotifier::Type type);

    std::function<void(Socket)> onReadable_;
    std::function<void(Socket)> onWritable_;
    // Parent of all notifiers, so that they go with the watcher.
    QObject owner_;
    std::map<Socket, Notifiers> notifiers_;
};

} // namespace robotenv
