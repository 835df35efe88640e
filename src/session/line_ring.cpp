/*
 * Appends into the next free slot, or once full overwrites the oldest slot and advances the head
 * past it.
 */
#include "session/line_ring.h"

namespace robotenv {

void LineRing::push(std::string_view line) {
    if (slots_.empty())
        return;
    std::string* slot = &slots_[head_];
    if (size_ < slots_.size())
        slot = &slots_[at(size_++)];
    else
        head_ = at(1);
    slot->reserve(longestLine_);
    slot->assign(line);
}

} // namespace robotenv
