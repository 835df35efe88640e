#include "commands/operator/command_list.h"
#include "commands/operator/console.h"
#include "commands/operator/events.h"
#include "session/roster.h"
#include "support/fakes.h"
#include "support/gcc12_restrict.h"

#include <gtest/gtest.h>

#include <map>

namespace robotenv::test {
namespace {

using Lines = std::vector<std::string>;

// Each text followed by CR LF, as a logged-in bot receives it.
std::string Wire(const Lines& lines) {
    std::string s;
    for (const std::string& line : lines)
        s += line + "\r\n";
    return s;
}

// The operator at the window of a world with a connected bot.
class Operator : public ::testing::Test {
  protected:
    World w;
    FakeBot bot{w};
    // The code of the command-list entry chosen, as the window keeps it.
    int chosen = FirstChosenEvent().code;
    // What the edit line holds.
    std::string edit;

    void Choose(const std::string& label) {
        for (const OperatorEvent* event : CommandListOrder()) {
            if (event->label == label) {
                chosen = event->code;
                return;
            }
        }
        FAIL() << "no entry " << label;
    }

    // Presses Enter with `typed` in the edit line; the lines it logged.
    Lines Press(const std::string& typed) {
        edit = typed;
        std::size_t before = w.log().size();
        const OperatorEvent* event = ChosenEvent(chosen);
        if (event != nullptr && w.console.perform(*event, event->readsText() ? typed : ""))
            edit.clear();
        return Lines(w.log().begin() + static_cast<std::ptrdiff_t>(before), w.log().end());
    }

    Lines Enter(const std::string& label, const std::string& typed) {
        Choose(label);
        return Press(typed);
    }
};

class Console : public Operator {
  protected:
    void SetUp() override { bot.logIn("Tester"); }
};

struct Event {
    const char* label;
    const char* typed;
    Lines logged;
    std::string wire;
    // Whether the edit line keeps the typed text (else it is cleared).
    bool kept = false;
    // What the status bar says then.
    std::string said = {};
};
void PrintTo(const Event& e, std::ostream* os) {
    *os << e.label << " \"" << e.typed << '"';
}

class Events : public Console, public ::testing::WithParamInterface<Event> {};

TEST_P(Events, LogSendAndClearAsBuilt) {
    const Event& e = GetParam();
    w.status.say("what an earlier event left");
    EXPECT_EQ(Enter(e.label, e.typed), e.logged);
    EXPECT_EQ(bot.take(), e.wire);
    EXPECT_EQ(edit, e.kept ? e.typed : "");
    EXPECT_EQ(w.status.message(), e.said);
}

// A protocol line that is logged and sent.
Event Sent(const char* label, const char* typed, const std::string& line) {
    return {label, typed, {line}, Wire({line})};
}
// A text whose event is dropped: nothing logged or sent, the text stays, and
// the status bar says what the event needs.
Event Dropped(const char* label, const char* typed) {
    static const std::map<std::string, std::string> needs = {
        {"Talk", "NAME FLAGS TEXT"},    {"Whisper", "NAME FLAGS TEXT"},
        {"Emote", "NAME FLAGS TEXT"},   {"Change state", "NAME FLAGS"},
        {"Unban", "NAME ACTOR"},        {"Kick", "NAME ACTOR [REASON]"},
        {"Ban", "NAME ACTOR [REASON]"}, {"Join", "NAME FLAGS ICON"},
        {"Channel", "CHANNEL"},         {"Leave", "NAME"},
    };
    Event dropped{label, typed, {}, "", true};
    dropped.said = std::string(label) + " needs " + needs.at(label) + ": nothing was sent";
    return dropped;
}

const std::string kUserCount =
    "1018 INFO \"There are currently 1 users online, in 1 channels and 0 games.\"";

INSTANTIATE_TEST_SUITE_P(
    Talk, Events,
    ::testing::Values(
        Sent("Talk", "Bob 10 hello there", "1005 TALK Bob 0010 \"hello there\""),
        Sent("Talk", "Bob 1ffff  spaced  out ", "1005 TALK Bob 1ffff \" spaced  out \""),
        Sent("Talk", "Bob 0 ", "1005 TALK Bob 0000 \"\""),
        // No number in the flags field: 0x10, as scripts use.
        Sent("Talk", "Bob  hi there", "1005 TALK Bob 0010 \"hi there\""),
        Sent("Talk", "Bob zz hi", "1005 TALK Bob 0010 \"hi\""),
        Sent("Talk", "Bob 0 100% of %s \"quoted\"", "1005 TALK Bob 0000 \"100% of %s \"quoted\"\""),
        Dropped("Talk", "Bob 10"), Dropped("Talk", "Bob"), Dropped("Talk", ""),
        Sent("Whisper", "Alice 2 psst", "1004 WHISPER Alice 0002 \"psst\""),
        Dropped("Whisper", "Alice 2"),
        Sent("Emote", "Alice 0 waves", "1023 EMOTE Alice 0000 \"waves\""),
        Dropped("Emote", "Alice")));

INSTANTIATE_TEST_SUITE_P(
    Texts, Events,
    ::testing::Values(
        Sent("Information", "hello world", "1018 INFO \"hello world\""),
        Sent("Information", "", "1018 INFO \"\""),
        Sent("Information", "50% %s %d", "1018 INFO \"50% %s %d\""),
        Sent("Error", "it broke", "1019 ERROR \"it broke\""),
        Sent("Raw", "1018 INFO \"raw %s\"", "1018 INFO \"raw %s\""),
        // Text that is no protocol line is only logged.
        Event{"Raw", "hello there", {"hello there"}, ""}, Event{"Raw", "", {""}, ""},
        Sent("Change state", "Bob 20", "1009 USER Bob 0020"),
        Sent("Change state", "Bob xyz", "1009 USER Bob 0010"),
        Sent("Change state", "Bob ", "1009 USER Bob 0010"), Dropped("Change state", "Bob"),
        Sent("Unban", "Bob Op Man", "1018 INFO \"Bob was unbanned by Op Man.\""),
        Sent("Unban", "Bob ", "1018 INFO \"Bob was unbanned by .\""), Dropped("Unban", "Bob"),
        // Neither reads the typed text nor logs anything.
        Event{"User count", "ignored", {}, Wire({kUserCount})},
        Event{"Time", "ignored", {}, Wire({"1018 INFO \"Current system time: none\""})}));

const std::string kNotListed1 = "Unable to relinquish memory for username Bob -- not found";
const std::string kNotListed2 = "Unable to delete Bob from user list -- not found";

Event KickOrBan(const char* label, const char* typed, const std::string& line) {
    const std::string leave = "1003 LEAVE Bob 0000";
    return {label, typed, {line, kNotListed1, kNotListed2, leave}, Wire({line, leave})};
}

INSTANTIATE_TEST_SUITE_P(
    Roster, Events,
    ::testing::Values(
        KickOrBan("Kick", "Bob Op being rude",
                  "1018 INFO \"Bob was kicked out of the channel by Op (being rude).\""),
        // Without a reason the line ends with the actor and a full stop.
        KickOrBan("Kick", "Bob Op", "1018 INFO \"Bob was kicked out of the channel by Op.\""),
        KickOrBan("Kick", "Bob Op ", "1018 INFO \"Bob was kicked out of the channel by Op.\""),
        KickOrBan("Kick", "Bob ", "1018 INFO \"Bob was kicked out of the channel by .\""),
        KickOrBan("Kick", "Bob  why", "1018 INFO \"Bob was kicked out of the channel by  (why).\""),
        Dropped("Kick", "Bob"),
        KickOrBan("Ban", "Bob Op spam", "1018 INFO \"Bob was banned by Op (spam).\""),
        KickOrBan("Ban", "Bob Op", "1018 INFO \"Bob was banned by Op.\""), Dropped("Ban", "Bob"),
        Event{"Leave", "Bob", {kNotListed1, kNotListed2, "WARNING: User not in data list!"}, ""},
        Event{"Join",
              "Bob 10 CHAT",
              {"Bob created on CHAT with flags 0010", "1002 JOIN Bob 0010 [CHAT]"},
              Wire({"1002 JOIN Bob 0010 [CHAT]"})},
        Event{"Join",
              "Bob 1 ",
              {"Bob created on  with flags 0001", "1002 JOIN Bob 0001 []"},
              Wire({"1002 JOIN Bob 0001 []"})},
        // A flags field without a number leaves the flags at 0.
        Event{"Join",
              "Bob zz W2BN",
              {"Bob created on W2BN with flags 0000", "1002 JOIN Bob 0000 [W2BN]"},
              Wire({"1002 JOIN Bob 0000 [W2BN]"})},
        // The icon's separator is looked for from the second character after the
        // first space: "Bob  CHAT" has none.
        Dropped("Join", "Bob 1"), Dropped("Join", "Bob  CHAT"), Dropped("Join", "Bob"),
        Dropped("Channel", "")));

// An empty name drops the event as a missing field would: no line goes out
// without the name it needs.
INSTANTIATE_TEST_SUITE_P(
    EmptyName, Events,
    ::testing::Values(Dropped("Talk", " Bob 10 hi"), Dropped("Whisper", " 2 psst"),
                      Dropped("Emote", " 0 waves"), Dropped("Change state", " 20"),
                      Dropped("Unban", " Op"), Dropped("Kick", " Op why"), Dropped("Ban", " Op"),
                      Dropped("Join", " 10 CHAT"), Dropped("Leave", "")));

TEST_F(Console, JoiningTheSameNameTwiceAddsTwoEntries) {
    Enter("Join", "Bob 10 CHAT");
    Enter("Join", "Bob 20 W2BN");
    EXPECT_EQ(bot.take(), Wire({"1002 JOIN Bob 0010 [CHAT]", "1002 JOIN Bob 0020 [W2BN]"}));
    EXPECT_EQ(w.userLines(), (Lines{"Tester [CHAT]", "Bob [CHAT]", "Bob [W2BN]"}));
    EXPECT_EQ(w.chat.users().size(), 3u);
    EXPECT_EQ(w.chat.userCount(), 3);
}

TEST_F(Console, JoinLineShowsTheStoredNameAndIcon) {
    Enter("Join", "ABCDEFGHIJKLMNOPQRST 1 LONGICONX");
    EXPECT_EQ(bot.take(), Wire({"1002 JOIN ABCDEFGHIJKLMNO 0001 [LONGICO]"}));
    // Eight two-byte letters are 16 bytes: the eighth does not fit and goes whole.
    Enter("Join", "\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84 0 CHAT");
    EXPECT_EQ(bot.take(),
              Wire({"1002 JOIN \xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84\xc3\x84 0000 [CHAT]"}));
}

TEST_F(Console, LeaveInOtherLetterCaseRemovesTheUserWithItsStoredFlags) {
    Enter("Join", "Bob 20 CHAT");
    bot.take();
    EXPECT_EQ(Enter("Leave", "BOB"),
              (Lines{"Bob left channel Public Chat 1", "1003 LEAVE Bob 0020"}));
    EXPECT_EQ(bot.take(), Wire({"1003 LEAVE Bob 0020"}));
    EXPECT_EQ(edit, "");
    EXPECT_EQ(w.userLines(), Lines{"Tester [CHAT]"});
    EXPECT_EQ(w.chat.users().size(), 1u);
    EXPECT_EQ(w.chat.userCount(), 1);
}

TEST_F(Console, LeaveOfAUserWithoutListLineWarnsAndStillSends) {
    Enter("Join", "Bob 20 CHAT");
    // The user list empties as the bot hangs up, while Bob stays in the roster
    // until the next bot logs in.
    bot.hangUp();
    FakeBot next{w};
    next.take();
    EXPECT_EQ(Enter("Leave", "Bob"),
              (Lines{"Bob left channel Public Chat 1", kNotListed2,
                     "WARNING: User not in data list!", "1003 LEAVE Bob 0020"}));
    // Not logged in yet: the line goes out without its CR LF.
    EXPECT_EQ(next.take(), "1003 LEAVE Bob 0020");
    EXPECT_EQ(w.chat.users().size(), 1u);
}

// A bot named like a line of the user list: "x [y" is listed as "x [y [CHAT]".
TEST_F(Operator, LeaveOfAnAbsentUserKeepsTheLineOfABotNamedLikeIt) {
    bot.logIn("x [y");
    Enter("Join", "Alice 0 CHAT");
    EXPECT_EQ(Enter("Leave", "x"), (Lines{"Unable to relinquish memory for username x -- not found",
                                          "Unable to delete x from user list -- not found",
                                          "WARNING: User not in data list!"}));
    EXPECT_EQ(w.userLines(), (Lines{"x [y [CHAT]", "Alice [CHAT]"}));
}

TEST_F(Console, LeaveOfANameWithBlanksTakesTheWholeText) {
    Enter("Join", "Bob 0 CHAT");
    bot.take();
    Enter("Leave", "Bob 0");
    EXPECT_EQ(bot.take(), "");
    EXPECT_EQ(w.chat.users().size(), 2u);
}

TEST_F(Console, KickOfAListedUserRemovesItAndSendsFlagsZero) {
    Enter("Join", "Bob 20 CHAT");
    bot.take();
    EXPECT_EQ(
        Enter("Kick", "bob Op"),
        (Lines{"1018 INFO \"Bob was kicked out of the channel by Op.\"", "1003 LEAVE Bob 0000"}));
    EXPECT_EQ(bot.take(), Wire({"1018 INFO \"Bob was kicked out of the channel by Op.\"",
                                "1003 LEAVE Bob 0000"}));
    EXPECT_EQ(w.userLines(), Lines{"Tester [CHAT]"});
    EXPECT_EQ(w.chat.userCount(), 1);
}

TEST_F(Console, ChangeStateLeavesTheStoredFlags) {
    Enter("Join", "Bob 20 CHAT");
    Enter("Change state", "Bob 5");
    Enter("Leave", "Bob");
    EXPECT_EQ(bot.take(),
              Wire({"1002 JOIN Bob 0020 [CHAT]", "1009 USER Bob 0005", "1003 LEAVE Bob 0020"}));
}

TEST_F(Console, ChannelMovesTheBotAndKeepsTheTypedName) {
    Enter("Join", "Bob 0 CHAT");
    bot.take();
    const std::string typed = "A channel name of forty characters long!";
    w.status.say("what an earlier event left");
    EXPECT_EQ(Enter("Channel", typed),
              Lines{"Tester joined channel: A channel name of forty charact"});
    EXPECT_EQ(bot.take(), Wire({"1007 CHANNEL \"A channel name of forty charact\""}));
    EXPECT_EQ(edit, typed);
    EXPECT_EQ(w.status.message(), "");
    EXPECT_EQ(w.userLines(), Lines{"Tester [CHAT]"});
    EXPECT_EQ(w.chat.userCount(), 2);
}

TEST_F(Console, ReadsAtMost254TypedCharacters) {
    std::string typed(300, 'x');
    Choose("Raw");
    EXPECT_EQ(Press("9" + typed), Lines{"9" + typed.substr(0, 253)});
}

// A pasted text that spans lines would split the protocol line in two.
TEST_F(Console, TakesOnlyTheFirstLineOfAPastedText) {
    Enter("Information", "first\nsecond");
    Enter("Raw", "1018 INFO \"a\"\r\n1019 ERROR \"b\"");
    Enter("Talk", "Bob 1 hi\rthere");
    EXPECT_EQ(bot.take(),
              Wire({"1018 INFO \"first\"", "1018 INFO \"a\"", "1005 TALK Bob 0001 \"hi\""}));
    // What the first line lacks drops the event, as it would without the rest.
    Enter("Talk", "Bob 1\nhi");
    EXPECT_EQ(bot.take(), "");
    EXPECT_EQ(edit, "Bob 1\nhi");
}

// A line that would pass 255 characters keeps its closing quote: the typed
// text gives way, never inside a UTF-8 character.
TEST_F(Console, LongLinesKeepTheirEndingWithin255) {
    Enter("Information", std::string(254, 'x'));
    EXPECT_EQ(bot.take(), Wire({"1018 INFO \"" + std::string(243, 'x') + "\""}));
    std::string umlauts;
    for (int i = 0; i < 127; ++i)
        umlauts += "\xc3\x84";
    Enter("Information", umlauts);
    EXPECT_EQ(bot.take(), Wire({"1018 INFO \"" + umlauts.substr(0, 242) + "\""}));
    // The longest text gives way first; the short name stays whole.
    Enter("Kick", "Bob " + std::string(240, 'a'));
    const std::string kick =
        "1018 INFO \"Bob was kicked out of the channel by " + std::string(205, 'a') + ".\"";
    EXPECT_EQ(w.log()[w.log().size() - 4], kick);
    EXPECT_EQ(kick.size(), 255u);
}

TEST_F(Console, TheSelectionDecidesTheEvent) {
    // "Information" is selected when the bot connects.
    Press("hi");
    EXPECT_EQ(bot.take(), Wire({"1018 INFO \"hi\""}));
    // No entry chosen counts as Talk.
    chosen = -1;
    Press("Bob 1 a");
    EXPECT_EQ(bot.take(), Wire({"1005 TALK Bob 0001 \"a\""}));
    // Codes with no event do nothing, whether below 128 or not.
    for (int code : {8, 130}) {
        chosen = code;
        EXPECT_EQ(Press("Bob 3 c"), Lines{});
        EXPECT_EQ(edit, "Bob 3 c");
    }
    EXPECT_EQ(bot.take(), "");
}

TEST_F(Operator, EventsBeforeLoginGoOutWithoutLineEnd) {
    bot.take();
    Enter("Information", "hi");
    Enter("Join", "Bob 1 CHAT");
    Enter("User count", "");
    EXPECT_EQ(bot.take(), "1018 INFO \"hi\"1002 JOIN Bob 0001 [CHAT]"
                          "1018 INFO \"There are currently 2 users online, in 1 channels "
                          "and 0 games.\"");
}

} // namespace
} // namespace robotenv::test
