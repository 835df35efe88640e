/*
 * Checks that MemoryComboBox keeps its entries in case-insensitive order as each addString inserts
 * one. The returned index is where the text landed.
 */
#include "platform/memory_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace robotenv {
namespace {

// The command list sorts as it is filled, ignoring case; a text equal to an
// entry goes after it, and the selection stays on its entry.
TEST(MemoryComboBox, KeepsItsEntriesSortedWhateverTheOrderTheyComeIn) {
    struct Case {
        const char* what;
        std::vector<std::string> added;
        std::vector<int> indices;
        std::vector<std::string> sorted;
    };
    // For example, in "one out of order", Time goes to 0, "User count" to 1, Talk sorts before
    // Time to 0, and Whisper to 3.
    const Case cases[] = {
        {"in order", {"Ban", "channel", "Emote"}, {0, 1, 2}, {"Ban", "channel", "Emote"}},
        {"reversed", {"Emote", "channel", "Ban"}, {0, 0, 0}, {"Ban", "channel", "Emote"}},
        {"one out of order", {"Time", "User count", "Talk", "Whisper"}, {0, 1, 0, 3},
         {"Talk", "Time", "User count", "Whisper"}},
        {"equal but for case", {"kick", "Kick", "KICK"}, {0, 1, 2}, {"kick", "Kick", "KICK"}},
        {"a prefix", {"Channel", "Chan", "Channels"}, {0, 0, 2}, {"Chan", "Channel", "Channels"}},
    };
    for (const Case& c : cases) {
        MemoryComboBox list;
        std::vector<int> indices;
        for (const std::string& text : c.added) {
            indices.push_back(list.addString(text));
            // Selecting only the first entry makes the last check prove the selection moved with
            // that entry as others were inserted ahead of it.
            if (list.count() == 1)
                list.setCurSel(0);
        }
        EXPECT_EQ(indices, c.indices) << c.what;
        std::vector<std::string> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.textAt(i));
        EXPECT_EQ(texts, c.sorted) << c.what;
        EXPECT_EQ(list.textAt(list.curSel()), c.added.front()) << c.what;
    }
}

} // namespace
} // namespace robotenv
