#include "commands/bot/bot_commands.h"

#include "core/format.h"
#include "protocol/lines.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace robotenv {

namespace {

// The text after the first blank of the line; none when the line has no blank.
using Argument = std::optional<std::string_view>;

// The text before the first blank, and all after it; without a blank the whole
// text is the head and the rest is none.
struct HeadAndRest {
    std::string head;
    std::optional<std::string> rest;
};

HeadAndRest SplitAtBlank(std::string_view text) {
    std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos)
        return {std::string(text), std::nullopt};
    return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}

std::string ArgumentText(Argument arg) {
    return std::string(arg.value_or(""));
}

// Builds a line and sends it.
template <class... Args>
void Send(Link& link, Line (*build)(Args...), std::type_identity_t<Args>... args) {
    Transmit(link, build(args...));
}

// The bot's own flags, shown in its emote line; nothing ever changes them.
constexpr uint32_t kBotFlags = 0;
// The flags the server shows for the bot's whisper partner.
constexpr uint32_t kWhisperPartnerFlags = 0x10;

void ReplyEmote(Chat& chat, Link& link, Argument arg) {
    Send(link, EmoteLine, chat.botName().c_str(), kBotFlags, ArgumentText(arg).c_str());
}

void ReplyWhisper(Chat& chat, Link& link, Argument arg) {
    if (!chat.multiChannel())
        return;
    HeadAndRest target = SplitAtBlank(arg.value_or(""));
    // A whisper without a name to send it to is as incomplete as one without text.
    if (!target.rest || target.head.empty()) {
        Send(link, ErrorLine, "What do you want to say?");
        return;
    }
    Send(link, WhisperToLine, target.head.c_str(), kWhisperPartnerFlags, target.rest->c_str());
}

void ReplyWhois(Chat& chat, Link& link, Argument arg) {
    Send(link, WhoisLine, ArgumentText(arg).c_str(), chat.channel().c_str());
}

void ReplyWhoami(Chat& chat, Link& link, Argument) {
    Send(link, WhoamiLine, chat.botName().c_str(), chat.channel().c_str());
}

void ReplyWho(Chat& chat, Link& link, Argument) {
    Send(link, WhoLine, chat.channel().c_str());
}

void ReplyUsers(Chat& chat, Link& link, Argument) {
    Send(link, UserCountLine, chat.userCount());
}

void ReplyAway(Chat&, Link& link, Argument) {
    Transmit(link, kAwayLine);
}

void ReplyDoNotDisturb(Chat&, Link& link, Argument) {
    Transmit(link, kDoNotDisturbLine);
}

void ReplyTime(Chat&, Link& link, Argument) {
    Transmit(link, kTimeLine);
}

// An information line about the name the bot gave; a command without an
// argument gets no answer.
template <Line (*Build)(const char* name)>
void ReplyAboutArgument(Chat&, Link& link, Argument arg) {
    if (arg)
        Send(link, Build, ArgumentText(arg).c_str());
}

void ReplyChannel(Chat& chat, Link& link, Argument arg) {
    Channel(chat, link, arg.value_or(""));
}

void ReplyRejoin(Chat& chat, Link& link, Argument) {
    const std::string current = chat.channel();
    Channel(chat, link, current);
}

// The bot names the victim and, after a blank, the reason; the bot is the actor.
template <BootLine Build> void ReplyBoot(Chat& chat, Link& link, Argument arg) {
    HeadAndRest victim = SplitAtBlank(arg.value_or(""));
    Send(link, Build, victim.head.c_str(), chat.botName().c_str(),
         victim.rest.value_or("").c_str());
}

// The unban line has no place for a reason; any words after the name are dropped.
void ReplyUnban(Chat& chat, Link& link, Argument arg) {
    HeadAndRest victim = SplitAtBlank(arg.value_or(""));
    Send(link, UnbannedLine, victim.head.c_str(), chat.botName().c_str());
}

struct BotCommand {
    // The beginning of the line after its "/", lower case; a trailing blank
    // is part of it.
    std::string_view word;
    void (*reply)(Chat& chat, Link& link, Argument arg);
};

// Tried in this order, so a longer command must stand before a shorter one it
// begins with ("whoami" before "who").
constexpr std::array<BotCommand, 27> kBotCommands = {{
    {"me ", ReplyEmote},
    {"w ", ReplyWhisper},
    {"whisper ", ReplyWhisper},
    {"m ", ReplyWhisper},
    {"msg ", ReplyWhisper},
    {"message ", ReplyWhisper},
    {"whois ", ReplyWhois},
    {"where ", ReplyWhois},
    {"whoami", ReplyWhoami},
    {"ignore ", ReplyAboutArgument<SquelchedLine>},
    {"squelch ", ReplyAboutArgument<SquelchedLine>},
    {"unignore ", ReplyAboutArgument<UnsquelchedLine>},
    {"unsquelch ", ReplyAboutArgument<UnsquelchedLine>},
    {"away ", ReplyAway},
    {"dnd ", ReplyDoNotDisturb},
    {"who", ReplyWho},
    {"users", ReplyUsers},
    {"stats ", ReplyAboutArgument<StatsLine>},
    {"time", ReplyTime},
    {"channel ", ReplyChannel},
    {"join ", ReplyChannel},
    {"rejoin", ReplyRejoin},
    {"resign", ReplyRejoin},
    {"designate ", ReplyAboutArgument<DesignatedLine>},
    {"kick ", ReplyBoot<KickedLine>},
    {"ban ", ReplyBoot<BannedLine>},
    {"unban ", ReplyUnban},
}};

constexpr std::size_t LongestCommand() {
    std::size_t longest = 0;
    for (const BotCommand& row : kBotCommands)
        longest = std::max(longest, row.word.size());
    return longest;
}

constexpr bool NonEmptyLowerCase() {
    for (const BotCommand& row : kBotCommands) {
        if (row.word.empty())
            return false;
        for (char c : row.word)
            if (c >= 'A' && c <= 'Z')
                return false;
    }
    return true;
}
static_assert(NonEmptyLowerCase(), "commands are matched by their first letter against a "
                                   "lower-case copy");

// The rows of each first letter, in table order. A line is compared only
// with the rows that begin with its own first letter, and the first of those
// that matches is the row the whole table would have found.
struct RowsByFirstLetter {
    std::array<unsigned char, kBotCommands.size()> rows{};
    // The rows of letter c are rows[start[c]] .. rows[start[c + 1] - 1].
    std::array<unsigned char, 257> start{};
};

constexpr RowsByFirstLetter GroupByFirstLetter() {
    RowsByFirstLetter g;
    unsigned char k = 0;
    for (int c = 0; c < 256; ++c) {
        g.start[static_cast<std::size_t>(c)] = k;
        for (std::size_t i = 0; i < kBotCommands.size(); ++i)
            if (static_cast<unsigned char>(kBotCommands[i].word.front()) == c)
                g.rows[k++] = static_cast<unsigned char>(i);
    }
    g.start[256] = k;
    return g;
}

constexpr RowsByFirstLetter kRowsByFirstLetter = GroupByFirstLetter();

const BotCommand* MatchCommand(std::string_view command) {
    if (command.empty())
        return nullptr;
    // Folded once, as far as the longest command reaches, rather than once per row.
    char folded[LongestCommand()];
    const std::size_t n = std::min(command.size(), sizeof folded);
    std::transform(command.begin(), command.begin() + static_cast<std::ptrdiff_t>(n), folded,
                   LowerAscii);
    const std::string_view head(folded, n);
    const auto letter = static_cast<unsigned char>(head.front());
    for (std::size_t k = kRowsByFirstLetter.start[letter];
         k < kRowsByFirstLetter.start[letter + 1u]; ++k) {
        const BotCommand& row = kBotCommands[kRowsByFirstLetter.rows[k]];
        if (head.starts_with(row.word))
            return &row;
    }
    return nullptr;
}

} // namespace

void AnswerBotLine(Chat& chat, Link& link, std::string_view line) {
    if (line.empty() || line.front() != '/')
        return;
    const BotCommand* command = MatchCommand(line.substr(1));
    if (command == nullptr)
        return;
    Argument arg;
    if (std::size_t blank = line.find(' '); blank != std::string_view::npos)
        arg = line.substr(blank + 1);
    command->reply(chat, link, arg);
}

} // namespace robotenv
