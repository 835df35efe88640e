// The event log without a screen: every line goes to a stream as it is
// appended, and the last lines are kept as a list box keeps them.
#pragma once

#include "platform/memory_controls.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace robotenv {

class StreamLogBox : public ListBox, public MemoryControl {
  public:
    using LineWriter = std::function<void(std::string_view line)>;
    // Each line appended goes to `writeLine`, without its line end; the
    // writer decides when it goes out. Like the window's event log, the box is
    // never disabled.
    explicit StreamLogBox(LineWriter writeLine) : writeLine_(std::move(writeLine)) {
        setEnabled(true);
    }

    void append(std::string_view line) override;
    int count() const override { return static_cast<int>(size_); }
    std::string lineAt(int index) const override;
    void deleteAt(int index) override;
    void clear() override { size_ = 0; }
    void setScrollWidth(int) override {}

  private:
    std::size_t at(std::size_t index) const {
        const std::size_t i = head_ + index;
        return i < slots_.size() ? i : i - slots_.size();
    }
    std::string& slot(std::size_t index) { return slots_[at(index)]; }
    const std::string& slot(std::size_t index) const { return slots_[at(index)]; }

    LineWriter writeLine_;
    // A ring: the lines are slots_[head_] onwards, size_ of them. The log
    // drops its first line for every line it adds once full, so the strings
    // are reused and a line costs no allocation.
    std::vector<std::string> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

} // namespace robotenv
