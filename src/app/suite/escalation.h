// Ending a process, or a process group, as a supervisor does: SIGTERM, then
// SIGKILL if it is still there after a grace, then giving up on it if even
// that does not end it. The server and the bot are ended alike, each with a
// grace of its own.
#pragma once

#include "platform/process_host.h"

namespace robotenv {

class Escalation {
  public:
    using Clock = ProcessHost::Clock;

    Escalation(ProcessHost& host, Clock::duration grace, Clock::duration giveUp)
        : host_(host), grace_(grace), giveUp_(giveUp) {}

    // What is to be ended from now on: process `pid`, or the group it leads
    // when `group`; nothing is under way for it yet.
    void aim(pid_t pid, bool group);
    // SIGTERM now, unless an end is under way already.
    void terminate(Clock::time_point now);
    // SIGKILL now.
    void kill(Clock::time_point now);
    // Sends what is due; true once it has given up.
    bool tick(Clock::time_point now);
    // When tick() next has something to do.
    Clock::time_point next() const;
    // Whether a signal has been sent.
    bool begun() const { return begun_; }
    // It has ended: nothing more is sent.
    void ended();

  private:
    static constexpr Clock::time_point kNever = Clock::time_point::max();

    ProcessHost& host_;
    Clock::duration grace_;
    Clock::duration giveUp_;
    pid_t pid_ = -1;
    bool group_ = false;
    bool begun_ = false;
    Clock::time_point killAt_ = kNever;
    Clock::time_point giveUpAt_ = kNever;
};

} // namespace robotenv
