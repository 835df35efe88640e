// One command line while it is being carried out, with the scratch buffer in
// which its protocol lines and finished log texts are built.
#pragma once

#include "commands/script/interpreter.h"
#include "commands/script/script_scope.h"
#include "core/format.h"

#include <cstddef>
#include <cstdint>

namespace robotenv {

inline constexpr std::size_t kScratchSize = kMaxLine + 1;

struct ScriptCommandLine {
    ScriptScope& scope;
    const char* scriptName;
    // The script file's line it came from; 0 when not known.
    int lineNumber;
    // The whole line, as assembled; `args` points behind its first space.
    char* line;
    char* args;
    // kScratchSize bytes of this line's own.
    char* scratch;
    // The script's place among the bot's lines, for the checks it begins.
    std::uint64_t place;
    // The line lost a "$" that began no variable.
    bool strayDollar;
    // What the line asks its script to wait for.
    ScriptLinePause& pause;
};

// Reports that the line lacks what its command needs and is skipped.
void ReportMalformed(ScriptScope& scope, const char* scriptName, int lineNumber, const char* line);

// Formats into the scratch buffer, cut at 255 characters; returns the buffer.
const char* Compose(ScriptCommandLine& cmd, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

} // namespace robotenv
