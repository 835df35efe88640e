/*
 * Appends a line, then drops the oldest until both bounds hold; a line over maxBytes alone is
 * dropped too.
 */
#include "session/run_log.h"

namespace robotenv {

void RunLog::push(std::string_view line) {
    lines_.emplace_back(line);
    bytes_ += line.size();
    while (!lines_.empty() && (lines_.size() > maxLines_ || bytes_ > maxBytes_)) {
        bytes_ -= lines_.front().size();
        lines_.pop_front();
    }
}

} // namespace robotenv
