/*
 * Works out the command list's sorted order from the event table, with letter case ignored.
 * CommandListOrder gives the events in the order the list shows them. CommandListPlaces gives, for
 * each row, the place it took as the list was filled in table order.
 */
#include "commands/operator/command_list.h"

#include "core/format.h"

#include <algorithm>

namespace robotenv {

std::vector<int> SortedPlaces(std::span<const std::string_view> labels) {
    std::vector<int> places;
    // For each label, counts the earlier labels that do not sort after it. For example, "Talk" has
    // 13 labels before it, and 3 of them (Time, Unban, User count) sort after it, so its place is
    // 10.
    for (std::size_t k = 0; k < labels.size(); ++k)
        places.push_back(static_cast<int>(std::count_if(
            labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(k),
            [&](std::string_view before) { return !LessNoCase(labels[k], before); })));
    return places;
}

std::array<const OperatorEvent*, kOperatorEvents.size()> CommandListOrder() {
    std::array<const OperatorEvent*, kOperatorEvents.size()> order;
    // The pointers point into the table itself, so they stay valid as long as the table does.
    std::transform(kOperatorEvents.begin(), kOperatorEvents.end(), order.begin(),
                   [](const OperatorEvent& event) { return &event; });
    // Stable: an equal label goes after those already there.
    std::stable_sort(order.begin(), order.end(),
                     [](const OperatorEvent* a, const OperatorEvent* b) {
                         return LessNoCase(a->label, b->label);
                     });
    return order;
}

std::vector<int> CommandListPlaces() {
    std::array<std::string_view, kOperatorEvents.size()> labels;
    std::transform(kOperatorEvents.begin(), kOperatorEvents.end(), labels.begin(),
                   [](const OperatorEvent& event) { return event.label; });
    return SortedPlaces(labels);
}

} // namespace robotenv
