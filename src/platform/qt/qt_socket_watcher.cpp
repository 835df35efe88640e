/*
 * Reports socket readiness through Qt notifiers, one per socket and direction. A notifier is made
 * the first time a socket wants that direction and is kept in a map keyed by socket, so later
 * watch() calls only switch it on or off. An activation calls the readable or writable callback
 * with its socket.
 */
#include "platform/qt/qt_socket_watcher.h"

namespace robotenv {

QtSocketWatcher::QtSocketWatcher(std::function<void(Socket)> onReadable,
                                 std::function<void(Socket)> onWritable)
    : onReadable_(std::move(onReadable)), onWritable_(std::move(onWritable)) {}

QSocketNotifier* QtSocketWatcher::make(Socket s, QSocketNotifier::Type type) {
    auto* n = new QSocketNotifier(s, type, &owner_);
    const auto& callback = type == QSocketNotifier::Read ? onReadable_ : onWritable_;
    // The lambda refers to the member callback. owner_ is declared after both callbacks, so it and
    // its notifiers are destroyed before them.
    QObject::connect(n, &QSocketNotifier::activated, &owner_, [&callback, s] { callback(s); });
    return n;
}

void QtSocketWatcher::watch(Socket s, bool readable, bool writable) {
    Notifiers& n = notifiers_[s];
    if (readable && n.read == nullptr)
        n.read = make(s, QSocketNotifier::Read);
    if (writable && n.write == nullptr)
        n.write = make(s, QSocketNotifier::Write);
    if (n.read != nullptr)
        n.read->setEnabled(readable);
    if (n.write != nullptr)
        n.write->setEnabled(writable);
}

void QtSocketWatcher::forget(Socket s) {
    auto it = notifiers_.find(s);
    if (it == notifiers_.end())
        return;
    // The socket may be closed from inside its own notifier's signal: switch
    // the notifiers off now and delete them once the signal has returned.
    for (QSocketNotifier* n : {it->second.read, it->second.write}) {
        if (n != nullptr) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    notifiers_.erase(it);
}

} // namespace robotenv
