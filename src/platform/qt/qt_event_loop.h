// The Qt application's event loop.
#pragma once

#include "platform/event_loop.h"

namespace robotenv {

class QtEventLoop : public EventLoop {
  public:
    void exit(int exitCode) override;
};

} // namespace robotenv
