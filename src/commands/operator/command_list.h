// The operator's command list: the events sorted by label, letter case
// ignored, as the list is filled in the order of the event table.
#pragma once

#include "commands/operator/events.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace robotenv {

// The place that each of `labels`, added one after the other, takes in the
// sorted list made of those before it: after every label that sorts before
// it or equals it.
std::vector<int> SortedPlaces(std::span<const std::string_view> labels);

// The events in the order the list shows them.
std::array<const OperatorEvent*, kOperatorEvents.size()> CommandListOrder();

// Where each event of the table went as the list was filled.
std::vector<int> CommandListPlaces();

} // namespace robotenv
