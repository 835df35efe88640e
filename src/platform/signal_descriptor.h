// Signals taken from a descriptor that a poll loop watches, instead of by a
// handler: they are blocked from the moment it exists.
#pragma once

#include <initializer_list>
#include <vector>

namespace robotenv {

class SignalDescriptor {
  public:
    explicit SignalDescriptor(std::initializer_list<int> signals);
    ~SignalDescriptor();
    SignalDescriptor(const SignalDescriptor&) = delete;
    SignalDescriptor& operator=(const SignalDescriptor&) = delete;

    // Readable when a signal has come; -1 when none could be made.
    int fd() const { return fd_; }
    // The signals that came since the last call, in order, without waiting.
    std::vector<int> take();

  private:
    int fd_;
};

} // namespace robotenv
