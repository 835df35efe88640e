#include "platform/memory_controls.h"

#include "core/format.h"

#include <algorithm>
#include <cctype>

namespace robotenv {

void MemoryListBox::append(std::string_view line) {
    lines.emplace_back(line);
}

std::string MemoryListBox::lineAt(int index) const {
    if (index < 0 || index >= count())
        return {};
    return lines[static_cast<std::size_t>(index)];
}

void MemoryListBox::deleteAt(int index) {
    if (index >= 0 && index < count())
        lines.erase(lines.begin() + index);
}

int MemoryComboBox::addString(std::string_view text) {
    std::string s(text);
    auto at = std::upper_bound(
        entries.begin(), entries.end(), s,
        [](const std::string& t, const Entry& e) { return LessNoCase(t, e.text); });
    int index = static_cast<int>(at - entries.begin());
    entries.insert(at, Entry{s, 0});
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
