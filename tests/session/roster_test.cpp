// The channel and its roster: the bot's entry after every channel change, the
// user count, and finding and removing users in the roster and the user list.
#include "support/fakes.h"

#include "session/roster.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace robotenv::test {
namespace {

// Each test starts with the bot logged in, so the roster and the user list already hold the bot's
// entry.
struct RosterTest : testing::Test {
    World w;
    FakeBot bot{w};

    RosterTest() { bot.logIn(); }

    // Flags are passed by address as text. Both the roster entry and its user-list line are added,
    // the line through the link's dialogs.
    User& add(std::string_view name, std::string_view flags = "0", std::string_view icon = "CHAT") {
        return AddUser(w.chat, w.link.dialogs, name, 0, &flags, icon);
    }
    // Finds first, then removes; findUser gives nullptr for an absent name, and RemoveUser still
    // reports both failures then.
    bool remove(std::string_view name) { return RemoveUser(w.chat, name, w.chat.findUser(name)); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const User& u : w.chat.users())
            out.push_back(u.name);
        return out;
    }
    // The user-list lines, kept apart from the roster; after a hang-up the two can differ.
    std::vector<std::string> listed() const { return w.userLines(); }
    std::vector<std::string> logSince(std::size_t from) {
        // The cast gives the iterator offset a signed type.
        return {w.log().begin() + static_cast<long>(from), w.log().end()};
    }
};

TEST_F(RosterTest, LoginLeavesTheBotAlone) {
    ASSERT_EQ(w.chat.users().size(), 1u);
    EXPECT_EQ(w.chat.users().front().name, "Tester");
    EXPECT_EQ(w.chat.users().front().icon, "CHAT");
    EXPECT_EQ(w.chat.users().front().flags, 0u);
    EXPECT_EQ(listed(), std::vector<std::string>{"Tester [CHAT]"});
    // The user count includes the bot itself.
    EXPECT_EQ(w.chat.userCount(), 1);
}

// After three joins the count is 4. A channel change empties the roster down to the bot but leaves
// the count at 4. Rejoining the current channel still resends the CHANNEL line.
TEST_F(RosterTest, ChannelChangeResetsRosterButNotTheCount) {
    add("Alice");
    add("Bob");
    add("Carol");
    EXPECT_EQ(w.chat.userCount(), 4);
    Channel(w.chat, w.link, "Lobby");
    EXPECT_EQ(names(), std::vector<std::string>{"Tester"});
    EXPECT_EQ(listed(), std::vector<std::string>{"Tester [CHAT]"});
    EXPECT_EQ(w.chat.userCount(), 4);
    EXPECT_EQ(bot.take(), "1007 CHANNEL \"Lobby\"\r\n");
    Channel(w.chat, w.link, w.chat.channel());
    EXPECT_EQ(w.chat.channel(), "Lobby");
    EXPECT_EQ(bot.take(), "1007 CHANNEL \"Lobby\"\r\n");
}

// A 40-character channel name keeps its first 31, the same in state, log and the line sent.
TEST_F(RosterTest, LongChannelNameIsCut) {
    Channel(w.chat, w.link, std::string(40, 'c'));
    std::string cut(31, 'c');
    EXPECT_EQ(w.chat.channel(), cut);
    EXPECT_EQ(w.log().back(), "Tester joined channel: " + cut);
    EXPECT_EQ(bot.take(), "1007 CHANNEL \"" + cut + "\"\r\n");
}

// Flags are read as hex: "12" gives 0x12, "zz" gives 0, "0x1ffff" gives 0x1ffff. They are logged
// with at least four hex digits. Names keep 15 characters and icons 7. Four adds plus the bot make
// the count 5.
TEST_F(RosterTest, AddUserReadsFlagsAndCutsFields) {
    struct Case {
        const char* name;
        const char* flags;
        const char* icon;
        uint32_t stored;
        const char* logged;
    } cases[] = {
        {"Alice", "12", "CHAT", 0x12, "Alice created on CHAT with flags 0012"},
        {"Bob", "zz", "CHAT", 0, "Bob created on CHAT with flags 0000"},
        {"Carol", "0x1ffff", "W2BN", 0x1ffff, "Carol created on W2BN with flags 1ffff"},
        {"SixteenCharsLong", "1", "LONGICON", 1,
         "SixteenCharsLon created on LONGICO with flags 0001"},
    };
    for (const Case& c : cases) {
        User& u = add(c.name, c.flags, c.icon);
        EXPECT_EQ(u.flags, c.stored);
        EXPECT_EQ(w.log().back(), c.logged);
        EXPECT_EQ(listed().back(), UserListLine(u));
    }
    EXPECT_EQ(w.chat.userCount(), 5);
}

// Matching ignores case and stops at the first entry, so "Bob" finds "bob" at index 1, not "BOB"
// at 3; a prefix like "Bo" matches nothing.
TEST_F(RosterTest, FindUserIgnoresCaseAndTakesTheFirst) {
    add("bob", "1");
    add("Alice");
    add("BOB", "2");
    EXPECT_EQ(w.chat.findUser("ALICE"), &w.chat.users()[2]);
    EXPECT_EQ(w.chat.findUser("Bob"), &w.chat.users()[1]);
    EXPECT_EQ(w.chat.findUser("Tester"), &w.chat.users()[0]);
    EXPECT_EQ(w.chat.findUser("Bo"), nullptr);
}

// With two Bobs the first (flags 1) goes and the one with flags 2 stays, in the roster and the
// list alike.
TEST_F(RosterTest, SameNameTwiceRemovesTheFirst) {
    add("Bob", "1");
    add("Bob", "2");
    EXPECT_EQ(w.chat.userCount(), 3);
    EXPECT_TRUE(remove("bob"));
    ASSERT_EQ(names(), (std::vector<std::string>{"Tester", "Bob"}));
    EXPECT_EQ(w.chat.users()[1].flags, 2u);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Tester [CHAT]", "Bob [CHAT]"}));
    EXPECT_EQ(w.chat.userCount(), 2);
}

// Removing the bot, which is the roster's first entry, leaves a roster that still takes adds and
// removals in order.
TEST_F(RosterTest, RemovingTheHeadKeepsTheListUsable) {
    add("Alice");
    EXPECT_TRUE(remove("Tester"));
    EXPECT_EQ(names(), std::vector<std::string>{"Alice"});
    add("Bob");
    EXPECT_EQ(names(), (std::vector<std::string>{"Alice", "Bob"}));
    EXPECT_TRUE(remove("Bob"));
    add("Carol");
    EXPECT_EQ(names(), (std::vector<std::string>{"Alice", "Carol"}));
}

TEST_F(RosterTest, RemovalDeletesTheLineOfThatUserOnly) {
    // A user whose name begins another listed name (here the bot's) must not
    // take that line with it.
    add("Test");
    EXPECT_TRUE(remove("Test"));
    EXPECT_EQ(names(), std::vector<std::string>{"Tester"});
    EXPECT_EQ(listed(), std::vector<std::string>{"Tester [CHAT]"});
    EXPECT_EQ(w.chat.userCount(), 1);
}

// An unknown name logs one failure for the roster and one for the list, and changes nothing.
TEST_F(RosterTest, RemovingAnUnknownNameChangesNothing) {
    add("Bob");
    std::size_t before = w.log().size();
    EXPECT_FALSE(remove("Bo"));
    EXPECT_EQ(logSince(before),
              (std::vector<std::string>{"Unable to relinquish memory for username Bo -- not found",
                                        "Unable to delete Bo from user list -- not found"}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Tester [CHAT]", "Bob [CHAT]"}));
    EXPECT_EQ(w.chat.userCount(), 2);
}

// After a hang-up the entry has no list line: the removal reports false, yet the roster entry goes
// and the count drops by one.
TEST_F(RosterTest, EntryWithoutListLineReportsFailureButIsRemoved) {
    add("Bob");
    bot.hangUp();
    const int count = w.chat.userCount();
    EXPECT_FALSE(remove("Bob"));
    EXPECT_EQ(w.log().back(), "Unable to delete Bob from user list -- not found");
    EXPECT_EQ(names(), std::vector<std::string>{"Tester"});
    EXPECT_EQ(w.chat.userCount(), count - 1);
}

// The log line for a name missing from the roster.
std::string NoEntry(const std::string& name) {
    return "Unable to relinquish memory for username " + name + " -- not found";
}
// The log line for a name missing from the user list.
std::string NoLine(const std::string& name) {
    return "Unable to delete " + name + " from user list -- not found";
}

// Users join as "name icon": those in `earlier`, then the bot hangs up when
// asked, emptying the user list, then those in `later`, each listed again.
struct Removal {
    const char* label;
    std::vector<std::string> earlier;
    // When true, the user list is emptied between the earlier and later joins, while the roster
    // keeps its entries.
    bool hangUp = false;
    std::vector<std::string> later{};
    std::string removed;
    // The expected return of RemoveUser: true only when both the roster entry and its list line
    // were found.
    bool removedBoth = true;
    // The roster names after the removal, the bot first.
    std::vector<std::string> names;
    std::vector<std::string> listed{};
    // Only the lines logged by the removal itself.
    std::vector<std::string> logged{};
};

// A list line's place counts only listed entries before it. So with Alice unlisted, removing Carol
// takes the second list line, not the third.
TEST(Removal, TakesTheFirstMatchAndExactlyItsLine) {
    const Removal cases[] = {
        {.label = "listed",
         .earlier = {"Alice CHAT", "Bob CHAT"},
         .removed = "Bob",
         .names = {"Tester", "Alice"},
         .listed = {"Tester [CHAT]", "Alice [CHAT]"}},
        {.label = "other letter case",
         .earlier = {"Alice CHAT", "Bob CHAT"},
         .removed = "aLICE",
         .names = {"Tester", "Bob"},
         .listed = {"Tester [CHAT]", "Bob [CHAT]"}},
        {.label = "the bot",
         .earlier = {"Alice CHAT"},
         .removed = "tester",
         .names = {"Alice"},
         .listed = {"Alice [CHAT]"}},
        {.label = "absent",
         .earlier = {"Alice CHAT"},
         .removed = "Carol",
         .removedBoth = false,
         .names = {"Tester", "Alice"},
         .listed = {"Tester [CHAT]", "Alice [CHAT]"},
         .logged = {NoEntry("Carol"), NoLine("Carol")}},
        {.label = "same name twice",
         .earlier = {"Bob W2BN", "bob CHAT"},
         .removed = "BOB",
         .names = {"Tester", "bob"},
         .listed = {"Tester [CHAT]", "bob [CHAT]"}},
        {.label = "unlisted since the bot left",
         .earlier = {"Alice CHAT", "Bob CHAT"},
         .hangUp = true,
         .removed = "Alice",
         .removedBoth = false,
         .names = {"Tester", "Bob"},
         .logged = {NoLine("Alice")}},
        {.label = "absent while unlisted",
         .earlier = {"Alice CHAT"},
         .hangUp = true,
         .removed = "Carol",
         .removedBoth = false,
         .names = {"Tester", "Alice"},
         .logged = {NoEntry("Carol"), NoLine("Carol")}},
        // A line's place counts the listed entries before it only.
        {.label = "listed after unlisted",
         .earlier = {"Alice CHAT"},
         .hangUp = true,
         .later = {"Bob W2BN", "Carol D2DV"},
         .removed = "Carol",
         .names = {"Tester", "Alice", "Bob"},
         .listed = {"Bob [W2BN]"}},
        {.label = "listed before listed",
         .earlier = {"Alice CHAT"},
         .hangUp = true,
         .later = {"Bob W2BN", "Carol D2DV"},
         .removed = "Bob",
         .names = {"Tester", "Alice", "Carol"},
         .listed = {"Carol [D2DV]"}},
        // The first match has no line: its namesake joined later keeps its own.
        {.label = "namesake listed later",
         .earlier = {"Bob CHAT"},
         .hangUp = true,
         .later = {"bob W2BN"},
         .removed = "Bob",
         .removedBoth = false,
         .names = {"Tester", "bob"},
         .listed = {"bob [W2BN]"},
         .logged = {NoLine("Bob")}},
    };
    for (const Removal& c : cases) {
        World w;
        FakeBot bot{w};
        bot.logIn();
        const auto join = [&](const std::string& user) {
            const std::size_t space = user.find(' ');
            // nullptr flags: the joins here pass no flags text.
            AddUser(w.chat, w.link.dialogs, user.substr(0, space), 0, nullptr,
                    user.substr(space + 1));
        };
        std::for_each(c.earlier.begin(), c.earlier.end(), join);
        if (c.hangUp)
            bot.hangUp();
        std::for_each(c.later.begin(), c.later.end(), join);
        // Snapshots taken before the removal, so the checks below compare only its effect.
        const std::size_t entries = w.chat.users().size();
        const int count = w.chat.userCount();
        const auto logged = static_cast<long>(w.log().size());

        EXPECT_EQ(RemoveUser(w.chat, c.removed, w.chat.findUser(c.removed)), c.removedBoth)
            << c.label;
        std::vector<std::string> names;
        for (const User& u : w.chat.users())
            names.push_back(u.name);
        EXPECT_EQ(names, c.names) << c.label;
        EXPECT_EQ(w.userLines(), c.listed) << c.label;
        EXPECT_EQ(std::vector<std::string>(w.log().begin() + logged, w.log().end()), c.logged)
            << c.label;
        // The count drops by exactly as many roster entries as went away: one, or none when the
        // name was absent.
        EXPECT_EQ(w.chat.userCount(), count - static_cast<int>(entries - names.size())) << c.label;
    }
}

} // namespace
} // namespace robotenv::test
