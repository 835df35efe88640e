/*
 * Turns each scenario event into its record and hands it to the function given at construction.
 * Checks go through RecordOf, which fills the ending fields only once a check has stopped waiting.
 */
#include "session/run_recorder.h"

#include "session/checks.h"
#include "session/script_errors.h"

namespace robotenv {

CheckRecord RecordOf(const Check& check) {
    CheckRecord r;
    r.id = check.id;
    r.file = check.script;
    r.line = check.line;
    // A check no script line asks for has its words as a whole.
    if (RowOf(check.kind).unscripted) {
        r.command = CheckWords(check);
    } else {
        r.command = std::string("/") + CheckCommand(check.kind);
        r.text = check.text;
    }
    r.timeoutMs = check.timeoutMs;
    r.ended = !check.waiting;
    // A check still waiting returns here, so its outcome, timing and bot lines stay at their
    // defaults; checkBegun and checkEnded differ only by this ended flag.
    if (!r.ended)
        return r;
    r.passed = check.passed;
    r.outcome = check.outcome;
    r.message = check.message;
    r.tookMs = check.took.count();
    r.lastLines = check.lastBotLines;
    r.unendedText = check.unendedText;
    return r;
}

void RunRecorder::checkBegun(const Check& check) {
    take_(RecordOf(check));
}

void RunRecorder::checkEnded(const Check& check) {
    take_(RecordOf(check));
}

void RunRecorder::scriptError(const ScriptErrorRecord& error) {
    // The fault kind is not carried into the record.
    take_(ErrorRecord{error.script, error.line, error.text, error.message});
}

} // namespace robotenv
