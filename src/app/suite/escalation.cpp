/*
 * Tracks the end of one target: terminate() or kill() sends a signal and sets the deadlines, and
 * tick() acts on them when next() says.
 */
#include "app/suite/escalation.h"

#include <algorithm>
#include <csignal>

namespace robotenv {

void Escalation::aim(pid_t pid, bool group) {
    pid_ = pid;
    group_ = group;
    begun_ = false;
    killAt_ = giveUpAt_ = kNever;
}

void Escalation::terminate(Clock::time_point now) {
    if (begun_ || pid_ <= 0)
        return;
    begun_ = true;
    host_.signal(pid_, SIGTERM, group_);
    killAt_ = now + grace_;
    giveUpAt_ = killAt_ + giveUp_;
}

void Escalation::kill(Clock::time_point now) {
    if (pid_ <= 0)
        return;
    begun_ = true;
    host_.signal(pid_, SIGKILL, group_);
    killAt_ = kNever;
    giveUpAt_ = now + giveUp_;
}

bool Escalation::tick(Clock::time_point now) {
    // With a grace of 2 s and a give-up of 3 s, after SIGTERM at 0, SIGKILL goes at 2 and tick()
    // gives up at 5 if it runs on time.
    if (now >= killAt_)
        kill(now);
    if (now < giveUpAt_)
        return false;
    ended();
    return true;
}

Escalation::Clock::time_point Escalation::next() const {
    return std::min(killAt_, giveUpAt_);
}

void Escalation::ended() {
    pid_ = -1;
    killAt_ = giveUpAt_ = kNever;
}

} // namespace robotenv
