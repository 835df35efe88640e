// Scripts on their threads, the test's thread owning the context and pumping
// the owner queue; what the bot receives is gathered in `wire`.
#pragma once

#include "commands/script/engine.h"
#include "platform/memory_owner_queue.h"
#include "script_dir.h"
#include "support/fakes.h"

#include <chrono>
#include <string>

namespace robotenv::test {

struct EngineHarness {
    World w;
    FakeBot bot{w};
    MemoryOwnerQueue queue;
    ScriptEngine engine{w.ctx, queue};
    ScriptDir dir;
    std::string wire;

    EngineHarness() {
        bot.logIn("TestBot");
        w.ctx.scripts = &engine;
    }

    // Pumps until `done` holds or the patience runs out; false then.
    template <typename Done>
    bool pumpUntil(Done done,
                   std::chrono::steady_clock::duration patience = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            queue.pump(std::chrono::milliseconds(1));
            wire += bot.take();
        }
        return true;
    }
};

} // namespace robotenv::test
