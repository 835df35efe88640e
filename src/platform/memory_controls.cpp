#include "platform/memory_controls.h"

#include "core/format.h"

#include <algorithm>
#include <cctype>

namespace robotenv {

void MemoryListBox::append(std::string_view line) {
    spare_.assign(line);
    lines.push_back(std::move(spare_));
    spare_.clear();
}

std::string MemoryListBox::lineAt(int index) const {
    if (index < 0 || index >= count())
        return {};
    return lines[static_cast<std::size_t>(index)];
}

void MemoryListBox::deleteAt(int index) {
    if (index < 0 || index >= count())
        return;
    // A full event log drops its first line for every line it adds: that
    // line's storage takes the next one.
    if (index == 0)
        spare_ = std::move(lines.front());
    lines.erase(lines.begin() + index);
}

int MemoryComboBox::addString(std::string_view text) {
    // The entries mostly come in their order: one that sorts after the last
    // goes to the end without a search.
    auto at = entries.end();
    if (!entries.empty() && LessNoCase(text, entries.back().text))
        at = std::upper_bound(
            entries.begin(), entries.end(), text,
            [](std::string_view t, const Entry& e) { return LessNoCase(t, e.text); });
    int index = static_cast<int>(at - entries.begin());
    entries.insert(at, Entry{std::string(text), 0});
    if (selection >= index)
        ++selection;
    return index;
}

bool MemoryComboBox::setItemData(int index, int data) {
    if (index < 0 || index >= count())
        return false;
    entries[static_cast<std::size_t>(index)].data = data;
    return true;
}

int MemoryComboBox::itemData(int index) const {
    if (index < 0 || index >= count())
        return -1;
    return entries[static_cast<std::size_t>(index)].data;
}

void MemoryComboBox::setCurSel(int index) {
    selection = index >= 0 && index < count() ? index : -1;
}

std::string MemoryComboBox::textAt(int index) const {
    if (index < 0 || index >= count())
        return {};
    return entries[static_cast<std::size_t>(index)].text;
}

void MemoryComboBox::clear() {
    entries.clear();
    selection = -1;
}

std::string MemoryEditLine::text(int bound) const {
    if (bound <= 0)
        return {};
    return value.substr(0, static_cast<std::size_t>(bound - 1));
}

} // namespace robotenv
