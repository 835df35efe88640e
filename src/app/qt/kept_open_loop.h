// The window's event loop: the scenario's end leaves the window open with its
// verdict in sight; the program ends when the user closes it.
#pragma once

#include "platform/qt/qt_event_loop.h"

namespace robotenv {

class KeptOpenLoop : public QtEventLoop {
  public:
    // The window shows the verdict; its closing ends the loop.
    void scenarioEnded(int) override {}
};

} // namespace robotenv
