/*
 * Checks how the operator's console turns a typed line into an event. ParseOperatorLine matches an
 * event's label at the very start of the line in any case, and the label must be followed by one
 * space or by the line's end. The rest of the line comes back as the event's text, and the two
 * multi-channel lines get kinds of their own. handleLine then drops every line while no bot is
 * connected, answers a line that names no event with a one-line hint, performs known events on the
 * bot, and sets the chat's multi-channel state.
 */
#include "commands/operator/operator_input.h"

#include "commands/operator/events.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace robotenv::test {
namespace {

// One row of the parse table: the typed line, the kind expected and, for an Event only, the chosen
// label and the text left after it; other kinds leave both empty.
struct LineCase {
    const char* line;
    OperatorLine::Kind kind;
    const char* label; // the event chosen, for Event
    const char* text;
};

// gtest calls this to name a failing row, so a failure shows the quoted line instead of the
// struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class OperatorLines : public ::testing::TestWithParam<LineCase> {};

// Only Event rows compare label and text; for the other kinds just the kind is checked.
TEST_P(OperatorLines, LabelThenOneSpaceThenTheText) {
    const LineCase& c = GetParam();
    OperatorLine parsed = ParseOperatorLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    if (c.kind == OperatorLine::Event) {
        // ASSERT ends this row before event is dereferenced when no event was chosen.
        ASSERT_NE(parsed.event, nullptr);
        EXPECT_EQ(parsed.event->label, c.label);
        EXPECT_EQ(parsed.text, c.text);
    }
}

// Worked rows: "Talk  two  spaces " drops exactly one blank after the label, so the text keeps its
// leading and trailing blanks; "Talker Bob" fails because the label must end at a space or the
// line's end; " Talk Bob" fails on its leading blank; "Multi-channel" alone or with a further word
// is Unknown.
INSTANTIATE_TEST_SUITE_P(
    Console, OperatorLines,
    ::testing::Values(
        LineCase{"Talk Bob 0 hello", OperatorLine::Event, "Talk", "Bob 0 hello"},
        LineCase{"talk Bob", OperatorLine::Event, "Talk", "Bob"},
        LineCase{"Talk", OperatorLine::Event, "Talk", ""},
        LineCase{"Talk ", OperatorLine::Event, "Talk", ""},
        LineCase{"Talk  two  spaces ", OperatorLine::Event, "Talk", " two  spaces "},
        LineCase{"CHANGE STATE Bob 0010", OperatorLine::Event, "Change state", "Bob 0010"},
        LineCase{"User count", OperatorLine::Event, "User count", ""},
        LineCase{"Channel Public Chat 2", OperatorLine::Event, "Channel", "Public Chat 2"},
        LineCase{"Raw 1018 INFO \"%s\"", OperatorLine::Event, "Raw", "1018 INFO \"%s\""},
        LineCase{"Talker Bob", OperatorLine::Unknown, "", ""},
        LineCase{"Change", OperatorLine::Unknown, "", ""},
        LineCase{" Talk Bob", OperatorLine::Unknown, "", ""},
        LineCase{"", OperatorLine::Unknown, "", ""},
        LineCase{"multi-channel ON", OperatorLine::MultiChannelOn, "", ""},
        LineCase{"Multi-channel off", OperatorLine::MultiChannelOff, "", ""},
        LineCase{"Multi-channel", OperatorLine::Unknown, "", ""},
        LineCase{"Multi-channel off now", OperatorLine::Unknown, "", ""}));

// With no FakeBot in the World all three lines get the same answer, the multi-channel line
// included.
TEST(OperatorInput, WithoutABotTheEventIsDroppedWithAHint) {
    World w;
    for (const char* line : {"Talk Bob 0 hi", "User count", "Multi-channel off"})
        EXPECT_EQ(w.console.handleLine(line), "No bot is connected; the event is dropped.");
}

// Whether a bot is there or not: a line that names no event gets the hint of
// the events, and an empty line nothing.
TEST(OperatorInput, UnknownAndEmptyLinesDoNotDependOnTheBot) {
    World w;
    // The first pass runs with no bot and the second with a FakeBot built into the optional; the
    // answers must be the same.
    for (bool connected : {false, true}) {
        std::optional<FakeBot> bot;
        if (connected)
            bot.emplace(w);
        // rfind from position 0 can only match at the start, so this checks that the answer begins
        // with the prefix.
        EXPECT_EQ(w.console.handleLine("hello").rfind("Unknown event; ", 0), 0u) << connected;
        EXPECT_EQ(w.console.handleLine(""), "") << connected;
    }
}

TEST(OperatorInput, PerformsTheEventAndSetsTheCheckBox) {
    World w;
    FakeBot bot(w);
    // Empties whatever the bot had received before, so the next take holds only what the Error
    // event sent; "error" in lower case still picks it.
    bot.take();
    EXPECT_EQ(w.console.handleLine("error oops"), "");
    EXPECT_EQ(bot.take(), "1019 ERROR \"oops\"");

    // Multi-channel lines answer with nothing and act on w.chat, not on the bot's wire.
    EXPECT_EQ(w.console.handleLine("Multi-channel off"), "");
    EXPECT_FALSE(w.chat.multiChannel());
    EXPECT_EQ(w.console.handleLine("Multi-channel on"), "");
    EXPECT_TRUE(w.chat.multiChannel());
}

TEST(OperatorInput, AnythingElseGetsAHintNamingTheEvents) {
    World w;
    FakeBot bot(w);
    std::string hint = w.console.handleLine("hello there");
    // The hint is one line with no newline, and it names events from across the list, the
    // multi-channel line among them.
    EXPECT_EQ(hint.find('\n'), std::string::npos);
    for (const char* label : {"Ban", "Change state", "Whisper", "Multi-channel on"})
        EXPECT_NE(hint.find(label), std::string::npos) << label;
}

} // namespace
} // namespace robotenv::test
