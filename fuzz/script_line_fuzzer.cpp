// One assembled script line through ExecuteScriptLine, in a channel where a
// few users are present; scripts it would start are only recorded.
#include "fuzz_check.h"
#include "script_check.h"

#include "commands/script/line_assembly.h"
#include "session/roster.h"
#include "support/fakes.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace robotenv;
    FuzzedDataProvider in(data, size);
    test::World world;
    test::FakeBot bot(world);
    bot.logIn();
    for (const char* name : {"Bob", "alice", "Test", "Tester2"})
        AddUser(world.chat, world.link.dialogs, name, 0, nullptr, "CHAT");
    world.scripts.fail = in.ConsumeBool();
    // The assembler hands out lines of at most 256 characters, never a zero byte.
    std::string line = in.ConsumeRemainingBytesAsString();
    line = line.substr(0, std::min(line.find('\0'), kScriptLineSize));
    fuzz::ExecuteChecked(world, bot, "fuzz.scr", line);
    return 0;
}
