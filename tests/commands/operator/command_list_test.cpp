#include "commands/operator/command_list.h"

#include "core/format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace robotenv {
namespace {

// The command list sorts as it is filled, ignoring case; a text equal to an
// entry goes after it.
TEST(CommandList, EachLabelTakesItsSortedPlaceAsItIsAdded) {
    struct Case {
        const char* what;
        std::vector<std::string_view> added;
        std::vector<int> places;
    };
    const Case cases[] = {
        {"in order", {"Ban", "channel", "Emote"}, {0, 1, 2}},
        {"reversed", {"Emote", "channel", "Ban"}, {0, 0, 0}},
        {"one out of order", {"Time", "User count", "Talk", "Whisper"}, {0, 1, 0, 3}},
        {"equal but for case", {"kick", "Kick", "KICK"}, {0, 1, 2}},
        {"a prefix", {"Channel", "Chan", "Channels"}, {0, 0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SortedPlaces(c.added), c.places) << c.what;
}

// Inserting each event at its place gives the order the list shows.
TEST(CommandList, ShowsTheEventsInTheOrderTheirPlacesMake) {
    std::vector<const OperatorEvent*> filled;
    const std::vector<int> places = CommandListPlaces();
    for (std::size_t k = 0; k < kOperatorEvents.size(); ++k)
        filled.insert(filled.begin() + places[k], &kOperatorEvents[k]);
    const auto order = CommandListOrder();
    EXPECT_EQ(filled, std::vector<const OperatorEvent*>(order.begin(), order.end()));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(),
                               [](const OperatorEvent* a, const OperatorEvent* b) {
                                   return LessNoCase(a->label, b->label);
                               }));
}

// The console opens on one event, whatever order the table is in.
TEST(CommandList, OneEventIsChosenFirst) {
    EXPECT_EQ(std::count_if(kOperatorEvents.begin(), kOperatorEvents.end(),
                            [](const OperatorEvent& event) { return event.chosenFirst; }),
              1);
}

} // namespace
} // namespace robotenv
