#include "platform/stream_log_box.h"

#include <utility>

namespace robotenv {

void StreamLogBox::append(std::string_view line) {
    if (size_ == slots_.size()) {
        // Full: unroll the ring into a larger one, first line first.
        std::vector<std::string> larger(slots_.empty() ? 16 : 2 * slots_.size());
        for (std::size_t i = 0; i < size_; ++i)
            larger[i] = std::move(slot(i));
        slots_ = std::move(larger);
        head_ = 0;
    }
    slot(size_++).assign(line);
    writeLine_(line);
}

std::string StreamLogBox::lineAt(int index) const {
    if (index < 0 || index >= count())
        return {};
    return slot(static_cast<std::size_t>(index));
}

void StreamLogBox::deleteAt(int index) {
    if (index < 0 || index >= count())
        return;
    if (index == 0) {
        head_ = at(1);
    } else {
        // Later lines move up one; the deleted line's string goes to the end
        // of the ring to be reused.
        for (std::size_t i = static_cast<std::size_t>(index); i + 1 < size_; ++i)
            std::swap(slot(i), slot(i + 1));
    }
    --size_;
}

} // namespace robotenv
