#include "session/roster.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace robotenv::test {
namespace {

// Each text followed by CR LF, as a logged-in bot receives it.
std::string Wire(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& line : lines)
        s += line + "\r\n";
    return s;
}

const std::string kWho = "1018 INFO \"Users in channel Public Chat 1:\"";

class BotCommands : public ::testing::Test {
  protected:
    World w;
    FakeBot bot{w};

    void SetUp() override { bot.logIn("Tester"); }

    std::string Say(const std::string& line) {
        bot.send(line + "\r\n");
        return bot.take();
    }
};

struct Reply {
    const char* line;
    std::string wire;
};
void PrintTo(const Reply& r, std::ostream* os) {
    *os << '"' << r.line << '"';
}

class Replies : public BotCommands, public ::testing::WithParamInterface<Reply> {};

TEST_P(Replies, AreTheCatalogueLines) {
    EXPECT_EQ(Say(GetParam().line), GetParam().wire) << "line: " << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    MatchingOrder, Replies,
    ::testing::Values(
        // "whoami" stands before "who", so it gets its own two lines.
        Reply{"/whoami", Wire({"1018 INFO \"You are Tester, logged in through a gateway,\"\r\n"
                               "1018 INFO \"and are currently in channel \"Public Chat 1\".\""})},
        // Without its blank "whois " does not match and the line falls to "who".
        Reply{"/whois", Wire({kWho})}, Reply{"/who is there", Wire({kWho})},
        Reply{"/whoever", Wire({kWho})}, Reply{"/WHO", Wire({kWho})},
        // Rows without a trailing blank match any line that begins with them.
        Reply{"/timer", Wire({"1018 INFO \"Current system time: none\""})},
        Reply{"/usersx", Wire({"1018 INFO \"There are currently 1 users online, in 1 channels "
                               "and 0 games.\""})},
        Reply{"/KICK Bob", Wire({"1018 INFO \"Bob was kicked out of the channel by Tester ().\""})},
        Reply{"/Me waves", Wire({"1023 EMOTE Tester 0000 \"waves\""})},
        // Commands whose text ends in a blank get nothing without it.
        Reply{"/away", ""}, Reply{"/dnd", ""}, Reply{"/me", ""}, Reply{"/join", ""},
        Reply{"/kick", ""}, Reply{"/stats", ""}, Reply{"/unban", ""}, Reply{"/designate", ""},
        // Only slash commands of the table are answered.
        Reply{"hello", ""}, Reply{"/foo", ""}, Reply{"/", ""}, Reply{"", ""}, Reply{" /who", ""}));

INSTANTIATE_TEST_SUITE_P(
    Arguments, Replies,
    ::testing::Values(
        // The argument is everything after the first blank, blanks included.
        Reply{"/whois Bob Smith",
              Wire({"1018 INFO \"Bob Smith is logged in through a gateway,\"\r\n"
                    "1018 INFO \"and is currently in channel \"Public Chat "
                    "1\".\""})},
        Reply{"/where Bob", Wire({"1018 INFO \"Bob is logged in through a gateway,\"\r\n"
                                  "1018 INFO \"and is currently in channel \"Public Chat 1\".\""})},
        Reply{"/stats Bob", Wire({"1018 INFO \"Bob's record:\"\r\n1018 INFO \"Normal: 0-0-0\"\r\n"
                                  "1018 INFO \"Ladder: 0-0-0\""})},
        Reply{"/ignore Bob", Wire({"1018 INFO \"Bob has been squelched.\""})},
        Reply{"/squelch Bob", Wire({"1018 INFO \"Bob has been squelched.\""})},
        Reply{"/unignore Bob", Wire({"1018 INFO \"Bob has been unsquelched.\""})},
        Reply{"/unsquelch Bob", Wire({"1018 INFO \"Bob has been unsquelched.\""})},
        // The blank alone gives an empty argument, which is still an argument.
        Reply{"/ignore ", Wire({"1018 INFO \" has been squelched.\""})},
        Reply{"/designate Bob", Wire({"1018 INFO \"Bob is your new designated heir.\""})},
        Reply{"/away gone fishing", Wire({"1018 INFO \"You are now marked as away.\""})},
        Reply{"/dnd ", Wire({"1018 INFO \"Do Not Disturb mode engaged.\""})},
        Reply{"/time", Wire({"1018 INFO \"Current system time: none\""})},
        Reply{"/me waves at 100% of %s", Wire({"1023 EMOTE Tester 0000 \"waves at 100% of %s\""})},
        Reply{"/kick Bob being rude",
              Wire({"1018 INFO \"Bob was kicked out of the channel by Tester (being rude).\""})},
        Reply{"/ban Bob spam", Wire({"1018 INFO \"Bob was banned by Tester (spam).\""})},
        Reply{"/ban Bob", Wire({"1018 INFO \"Bob was banned by Tester ().\""})},
        Reply{"/unban Bob sorry", Wire({"1018 INFO \"Bob was unbanned by Tester.\""})}));

TEST_F(BotCommands, KicksAndBansLeaveTheRosterAlone) {
    AddUser(w.chat, w.link.dialogs, "Bob", 0, nullptr, "CHAT");
    Say("/kick Bob");
    Say("/ban Bob");
    EXPECT_EQ(w.chat.users().size(), 2u);
    EXPECT_EQ(w.userLines(), (std::vector<std::string>{"Tester [CHAT]", "Bob [CHAT]"}));
}

TEST_F(BotCommands, EveryLineIsLoggedAsTalkVerbatim) {
    for (const char* line : {"hello 100%s", "/whoami", "/foo %d"}) {
        Say(line);
        EXPECT_EQ(w.log().back(), std::string("Public Chat 1: <Tester> ") + line);
    }
}

TEST_F(BotCommands, DebugNotesEachLineBeforeTheTalk) {
    w.chat.setDebug(1);
    Say("hi");
    ASSERT_GE(w.log().size(), 2u);
    EXPECT_EQ(w.log()[w.log().size() - 2], "DEBUG: Line completed -- parsing");
}

// A reply that would pass 255 characters keeps its closing quote; the bot's
// text gives way, never inside a UTF-8 character. The talk log line is cut.
TEST_F(BotCommands, LongRepliesKeepTheirEndingWithin255) {
    const std::string text(400, 'x');
    std::string wire = Say("/me " + text);
    EXPECT_EQ(wire, "1023 EMOTE Tester 0000 \"" + std::string(230, 'x') + "\"\r\n");
    EXPECT_EQ(w.log().back().size(), 255u);
    // The euro sign is three bytes: 230 leaves two of the 77th, which goes whole.
    std::string euros;
    for (int i = 0; i < 100; ++i)
        euros += "\xe2\x82\xac";
    wire = Say("/me " + euros);
    EXPECT_EQ(wire, "1023 EMOTE Tester 0000 \"" + euros.substr(0, 228) + "\"\r\n");
    EXPECT_EQ(w.log().back(), "Public Chat 1: <Tester> /me " + euros.substr(0, 225));
}

TEST_F(BotCommands, UserCountFollowsTheRoster) {
    AddUser(w.chat, w.link.dialogs, "Bob", 0, nullptr, "CHAT");
    EXPECT_EQ(Say("/users"), Wire({"1018 INFO \"There are currently 2 users online, in 1 "
                                   "channels and 0 games.\""}));
}

struct Whisper {
    const char* line;
    bool ticked;
    std::string wire;
};
void PrintTo(const Whisper& c, std::ostream* os) {
    *os << '"' << c.line << '"' << (c.ticked ? " ticked" : " unticked");
}

class Whispers : public BotCommands, public ::testing::WithParamInterface<Whisper> {};

TEST_P(Whispers, AnswerOnlyWhileMultiChannelIsTicked) {
    w.chat.setMultiChannel(GetParam().ticked);
    EXPECT_EQ(Say(GetParam().line), GetParam().wire)
        << "line: " << GetParam().line << " ticked: " << GetParam().ticked;
}

const std::string kWhisperOut = Wire({"1010 WHISPER Bob 0010 \"hi there\""});

INSTANTIATE_TEST_SUITE_P(
    Rows, Whispers,
    ::testing::Values(
        Whisper{"/w Bob hi there", true, kWhisperOut},
        Whisper{"/whisper Bob hi there", true, kWhisperOut},
        Whisper{"/m Bob hi there", true, kWhisperOut},
        Whisper{"/msg Bob hi there", true, kWhisperOut},
        Whisper{"/MESSAGE Bob hi there", true, kWhisperOut}, Whisper{"/w Bob hi there", false, ""},
        Whisper{"/whisper Bob hi there", false, ""}, Whisper{"/m Bob hi there", false, ""},
        Whisper{"/msg Bob hi there", false, ""}, Whisper{"/message Bob hi there", false, ""},
        Whisper{"/w Bob", false, ""},
        // The target need not be in the roster; the text may be missing or empty.
        Whisper{"/w Bob", true, Wire({"1019 ERROR \"What do you want to say?\""})},
        Whisper{"/w ", true, Wire({"1019 ERROR \"What do you want to say?\""})},
        // No name before the text: no whisper line with an empty name.
        Whisper{"/w  Bob hi", true, Wire({"1019 ERROR \"What do you want to say?\""})},
        Whisper{"/w Bob ", true, Wire({"1010 WHISPER Bob 0010 \"\""})}, Whisper{"/w", true, ""}));

struct ChannelChange {
    const char* line;
    std::string channel;
};
void PrintTo(const ChannelChange& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class ChannelChanges : public BotCommands, public ::testing::WithParamInterface<ChannelChange> {};

TEST_P(ChannelChanges, ResetTheRosterToTheBotAlone) {
    AddUser(w.chat, w.link.dialogs, "Bob", 0x20, nullptr, "W2BN");
    std::string wire = Say(GetParam().line);
    const std::string& channel = GetParam().channel;
    EXPECT_EQ(wire, Wire({"1007 CHANNEL \"" + channel + "\""}));
    EXPECT_EQ(w.chat.channel(), channel);
    EXPECT_EQ(w.chat.users().size(), 1u);
    EXPECT_EQ(w.userLines(), std::vector<std::string>{"Tester [CHAT]"});
    EXPECT_EQ(w.log().back(), "Tester joined channel: " + channel);
    // Users of the old channel are not announced as leaving and still counted.
    EXPECT_EQ(w.chat.userCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChannelChanges,
                         ::testing::Values(ChannelChange{"/join Lobby", "Lobby"},
                                           ChannelChange{"/channel Op Room", "Op Room"},
                                           ChannelChange{"/join ", ""},
                                           ChannelChange{"/rejoin", "Public Chat 1"},
                                           ChannelChange{"/resign now", "Public Chat 1"}));

} // namespace
} // namespace robotenv::test
