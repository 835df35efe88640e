// Every line of a run's log, for saving it whole, while the window shows only
// its last ones. Bounded by lines and by bytes both: a flood of long lines
// must not grow the server's memory without end.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace robotenv {

class RunLog {
  public:
    RunLog(std::size_t maxLines, std::size_t maxBytes)
        : maxLines_(maxLines), maxBytes_(maxBytes) {}

    // Adds a line at the end, dropping the first ones past either bound.
    void push(std::string_view line);

    const std::deque<std::string>& lines() const { return lines_; }

  private:
    std::size_t maxLines_;
    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::deque<std::string> lines_;
};

} // namespace robotenv
