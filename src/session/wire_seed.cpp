/*
 * Logs the faults' seed, with the option that repeats it, only when faults exist and say the seed
 * is still to be told.
 */
#include "session/wire_seed.h"

#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"

namespace robotenv {

void TellWireSeed(Chat& chat, Link& link) {
    if (link.faults == nullptr || !link.faults->seedToTell())
        return;
    const auto seed = static_cast<unsigned long long>(link.faults->seed());
    LogF(chat, "Network faults use the random seed %llu (--seed %llu repeats them)", seed, seed);
}

} // namespace robotenv
