#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>

namespace robotenv {

void QtEventLoop::exit(int exitCode) {
    // Ends every loop of the thread, a message box's included.
    QCoreApplication::exit(exitCode);
}

} // namespace robotenv
