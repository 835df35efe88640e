// The last lines of a log, oldest first. A ring of strings that are reused:
// each takes room for the longest line as its first line comes, and once the
// ring is full each line added takes the storage of the line it drops, so that
// a long session's log costs no allocation per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

class LineRing {
  public:
    LineRing(std::size_t capacity, std::size_t longestLine)
        : slots_(capacity), longestLine_(longestLine) {}

    // Adds a line, at most `longestLine` long, at the end; a full ring drops
    // its first.
    void push(std::string_view line);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::string& operator[](std::size_t index) const { return slots_[at(index)]; }
    const std::string& back() const { return (*this)[size_ - 1]; }

  private:
    std::size_t at(std::size_t index) const { return (head_ + index) % slots_.size(); }

    std::vector<std::string> slots_;
    std::size_t longestLine_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

} // namespace robotenv
