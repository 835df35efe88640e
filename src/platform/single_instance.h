// One server per port. The first claims a name on this machine; a later one
// finds it taken, knocks, and the first brings its window to the front.
#pragma once

#include <string>

namespace robotenv {

// The name claimed by the server on `port`.
std::string InstanceName(int port);

class SingleInstance {
  public:
    explicit SingleInstance(std::string name) : name_(std::move(name)) {}
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first with the name. Otherwise the first
    // one has been knocked at.
    bool claim();

    // Where later instances knock; readable when one did. -1 before claim().
    int knockSocket() const { return fd_; }
    // Takes the knocks that arrived; true when there was at least one.
    bool takeKnocks();

  private:
    std::string name_;
    int fd_ = -1;
};

} // namespace robotenv
