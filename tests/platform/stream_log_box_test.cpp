#include "platform/stream_log_box.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace robotenv {
namespace {

// The ring must behave as the plain list box does, whatever the mix of
// appends and deletes, across its growth and wrap-around.
TEST(StreamLogBox, KeepsTheSameLinesAsAPlainListBox) {
    std::string written;
    StreamLogBox ring([&](std::string_view line) { (written += line) += '\n'; });
    MemoryListBox plain;
    std::mt19937 random(6);
    std::string printed;
    for (int step = 0; step < 5000; ++step) {
        const unsigned roll = random() % 100;
        if (roll < 60 || plain.count() == 0) {
            // Short and long lines, so both kinds of string storage are reused.
            std::string line = std::to_string(step) + std::string(random() % 40, 'x');
            ring.append(line);
            plain.append(line);
            printed += line + "\n";
        } else if (roll < 95) {
            ring.deleteAt(0);
            plain.deleteAt(0);
        } else if (roll < 99) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(plain.count() + 1));
            ring.deleteAt(at);
            plain.deleteAt(at);
        } else {
            ring.clear();
            plain.clear();
        }
        ASSERT_EQ(ring.count(), plain.count()) << "step " << step;
        for (int i : {-1, 0, plain.count() / 2, plain.count() - 1, plain.count()})
            ASSERT_EQ(ring.lineAt(i), plain.lineAt(i)) << "step " << step << ", line " << i;
    }
    for (int i = 0; i < plain.count(); ++i)
        EXPECT_EQ(ring.lineAt(i), plain.lineAt(i));
    EXPECT_EQ(written, printed);
}

} // namespace
} // namespace robotenv
