/*
 * Tests LastBotLines, which reads a transcript and returns the last lines the bot sent, as the
 * transcript writes them.
 */
#include "app/suite/bot_lines.h"

#include <gtest/gtest.h>

namespace robotenv {
namespace {

TEST(LastBotLines, AreTheLinesOfWhatTheBotSentAsTheTranscriptShowsThem) {
    const std::string transcript = "0.101 > Connection from [127.0.0.1]\n"
                                   "0.102 < \\x03\\x04\n"
                                   "0.103 > Username:\n"
                                   "0.104 < bot\\r\\n\n"
                                   "0.105 < ***\\r\\n\n"
                                   "0.106 > 1005 TALK Alice 0000 \"!ping\"\\r\\n\n"
                                   "0.107 < po\n"
                                   "0.108 < ng\\r\\nsay \\\\o/ \\xe9\\nhalf\n";
    // Only "<" entries count, and their pieces join until an escaped line end. So "po" and "ng"
    // make "pong", and the bytes before "bot" stay on its line. Escapes stay as written, and the
    // unended "half" still counts.
    EXPECT_EQ(LastBotLines(transcript, 10),
              (std::vector<std::string>{"\\x03\\x04bot", "***", "pong", "say \\\\o/ \\xe9", "half"}));
    EXPECT_EQ(LastBotLines(transcript, 2), (std::vector<std::string>{"say \\\\o/ \\xe9", "half"}));
    // A transcript with no bot entry gives no lines.
    EXPECT_TRUE(LastBotLines("0.100 > Connection from [127.0.0.1]\n", 5).empty());
}

} // namespace
} // namespace robotenv
