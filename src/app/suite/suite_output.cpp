/*
 * Prints a suite's progress and results to one stream. On a terminal a single progress line is
 * rewritten in place, and clearProgress erases it before any other output so the two never share a
 * line. `progressShown_` says whether such a line is on screen.
 */
#include "app/suite/suite_output.h"

namespace robotenv {

void SuiteOutput::clearProgress() {
    // Carriage return, then the ANSI erase to the end of the line.
    if (progressShown_)
        std::fputs("\r\033[K", out_);
    progressShown_ = false;
}

void SuiteOutput::progress(const RunCounts& counts, double seconds) {
    if (!terminal_)
        return;
    clearProgress();
    // Runs that have ended are those passed or failed, so 3 passed and 1 failed of 10 shows
    // "[4/10]"; skipped runs are not counted.
    std::fprintf(out_, "[%d/%d] %d running, %d passed, %d failed, %.0f s",
                 counts.passed + counts.failed, counts.total, counts.running, counts.passed,
                 counts.failed, seconds);
    std::fflush(out_);
    progressShown_ = true;
}

void SuiteOutput::ended(const Outcome& outcome) {
    clearProgress();
    std::fprintf(out_, "%s\n", ResultLine(outcome).c_str());
    std::fflush(out_);
}

void SuiteOutput::failure(const Outcome& outcome, const std::vector<std::string>& files) {
    clearProgress();
    std::fprintf(out_, "\nFAIL %s\n", outcome.name.c_str());
    for (const std::string& line : outcome.details)
        std::fprintf(out_, "%s\n", line.c_str());
    for (std::size_t i = 0; i < files.size(); ++i)
        std::fprintf(out_, "  %s %s\n", i == 0 ? "Kept:" : "     ", files[i].c_str());
}

void SuiteOutput::note(const std::string& line) {
    clearProgress();
    std::fprintf(out_, "%s\n", line.c_str());
}

void SuiteOutput::total(const RunCounts& counts, double seconds) {
    clearProgress();
    // The skipped count appears only when some were skipped.
    if (counts.skipped > 0)
        std::fprintf(out_, "%d passed, %d failed, %d skipped in %.1f s\n", counts.passed,
                     counts.failed, counts.skipped, seconds);
    else
        std::fprintf(out_, "%d passed, %d failed in %.1f s\n", counts.passed, counts.failed,
                     seconds);
    std::fflush(out_);
}

} // namespace robotenv
