// The faults of the wire to the bot, as a script's "/net" line and the --net
// option name them: "split 1 3", "join 50", "lag 200 50", "stall 500",
// "reset" and "clear".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace robotenv {

struct NetFault {
    enum class Kind { Split, Join, Lag, Stall, Reset, Clear };
    Kind kind = Kind::Clear;
    // Split: MIN and MAX bytes a piece. Join, Stall: MS. Lag: MS and JITTER.
    int first = 0;
    int second = 0;

    bool operator==(const NetFault&) const = default;
};

// Reads the words after "/net" (letter case ignored, blanks between them);
// false with the reason in `error`.
bool ReadNetFault(std::string_view words, NetFault& fault, std::string& error);

// The words that name the fault, as the log and the transcript show it.
std::string NetFaultText(const NetFault& fault);

// The faults a connection's wire has: how the texts to the bot are cut up or
// gathered, how late they go, and how long the bot is not read from the
// connection's start.
struct WireFaults {
    std::optional<NetFault> shape; // a split or a join
    std::optional<NetFault> lag;
    std::optional<NetFault> stall;

    // Takes a fault on as a "/net" line does: a split and a join replace one
    // another, a lag or a stall of 0 ends the one before, a clear ends all.
    // A reset ends a connection, which is no state of the wire.
    void take(const NetFault& fault);
    // Whether the wire makes random choices: piece sizes, jitter, where a
    // join cuts.
    bool random() const;
};

} // namespace robotenv
