// Scripts on the engine, the test playing the event loop: it moves the clock
// and rings the alarm when its time comes. What the bot receives is gathered
// in `wire`.
#pragma once

#include "commands/script/engine.h"
#include "script_dir.h"
#include "support/fakes.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace robotenv::test {

struct EngineHarness {
    World w;
    FakeBot bot{w};
    FakeClock clock;
    FakeAlarm alarm{clock};
    ScriptEngine engine{w.scope, w.status, alarm, clock};
    ScriptDir dir;
    std::string wire;

    EngineHarness() {
        bot.logIn("TestBot");
        w.services.scripts = &engine;
    }

    // One turn of the event loop: the alarm rings if it is due now.
    bool turn() {
        if (!alarm.ringsAt || *alarm.ringsAt > clock.ms)
            return false;
        alarm.ringsAt.reset();
        engine.ring();
        wire += bot.take();
        return true;
    }

    // The clock moves `ms` on, the alarm ringing at each of its times on the way.
    void advance(std::int64_t ms) {
        const std::int64_t until = clock.ms + ms;
        alarm.ringUntil(until, [this] {
            engine.ring();
            wire += bot.take();
        });
        clock.ms = until;
        wire += bot.take();
    }

    // Turns, the clock moving to each ring, until `done` holds; false when
    // the alarm is no longer set before it does.
    template <typename Done> bool runUntil(Done done) {
        while (!done()) {
            if (!alarm.ringsAt)
                return false;
            clock.ms = std::max(clock.ms, *alarm.ringsAt);
            turn();
        }
        return true;
    }

    // Runs until no script is due any more.
    void runAll() {
        runUntil([] { return false; });
    }
};

} // namespace robotenv::test
