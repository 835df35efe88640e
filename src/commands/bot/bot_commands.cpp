#include "commands/bot/bot_commands.h"

#include "core/format.h"
#include "protocol/catalogue.h"
#include "session/context.h"
#include "session/log.h"
#include "session/roster.h"
#include "session/transmit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace robotenv {

namespace {

struct BotCommand {
    std::string_view szString;
    int nCode;
};

// Tried in this order, so a longer command must stand before a shorter one it
// begins with ("whoami" before "who"). A trailing blank is part of the text.
constexpr std::array<BotCommand, 27> structCommands = {{
    {"me ", EID_EMOTE},
    {"w ", EID_WHISPEROUT},
    {"whisper ", EID_WHISPEROUT},
    {"m ", EID_WHISPEROUT},
    {"msg ", EID_WHISPEROUT},
    {"message ", EID_WHISPEROUT},
    {"whois ", EID_WHOIS},
    {"where ", EID_WHOIS},
    {"whoami", EID_WHOAMI},
    {"ignore ", EID_IGNORE},
    {"squelch ", EID_IGNORE},
    {"unignore ", EID_UNIGNORE},
    {"unsquelch ", EID_UNIGNORE},
    {"away ", EID_AWAY},
    {"dnd ", EID_DND},
    {"who", EID_WHO},
    {"users", EID_USERS},
    {"stats ", EID_STATS},
    {"time", EID_TIME},
    {"channel ", EID_CHANNELJOIN},
    {"join ", EID_CHANNELJOIN},
    {"rejoin", EID_RESIGN},
    {"resign", EID_RESIGN},
    {"designate ", EID_DES},
    {"kick ", EID_KICK},
    {"ban ", EID_BAN},
    {"unban ", EID_UNBAN},
}};

// The bot's own flags, shown in its emote line; nothing ever changes them.
constexpr uint32_t nBotFlags = 0;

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

// The line goes through the shared line buffer, whose storage is reused.
void Send(Context& ctx, std::string_view line) {
    ctx.lineBuffer.assign(line);
    Transmit(ctx, ctx.lineBuffer);
}

template <class... Args> void SendF(Context& ctx, const char* format, Args... args) {
    FormatLineTo(ctx.lineBuffer, format, args...);
    Transmit(ctx, ctx.lineBuffer);
}

void ReplyEmote(Context& ctx, int, Argument arg) {
    SendF(ctx, szMessages[EID_EMOTE], ctx.botName.c_str(), nBotFlags,
          std::string(arg.value_or("")).c_str());
}

void ReplyWhisper(Context& ctx, int, Argument arg) {
    if (!ctx.controls.multiChannel->isChecked())
        return;
    HeadAndRest target = SplitAtBlank(arg.value_or(""));
    if (!target.rest) {
        SendF(ctx, szMessages[EID_ERROR], "What do you want to say?");
        return;
    }
    SendF(ctx, szMessages[EID_WHISPEROUT], target.head.c_str(), 0x10u, target.rest->c_str());
}

void ReplyWhois(Context& ctx, int, Argument arg) {
    SendF(ctx, szMessages[EID_WHOIS], std::string(arg.value_or("")).c_str(), ctx.channel.c_str());
}

void ReplyWhoami(Context& ctx, int, Argument) {
    SendF(ctx, szMessages[EID_WHOAMI], ctx.botName.c_str(), ctx.channel.c_str());
}

void ReplyWho(Context& ctx, int, Argument) {
    SendF(ctx, szMessages[EID_WHO], ctx.channel.c_str());
}

void ReplyUsers(Context& ctx, int, Argument) {
    SendF(ctx, szMessages[EID_USERS], ctx.reportedUserCount);
}

void ReplyAsStored(Context& ctx, int code, Argument) {
    Send(ctx, szMessages[code]);
}

void ReplyWithArgument(Context& ctx, int code, Argument arg) {
    if (arg)
        SendF(ctx, szMessages[code], std::string(*arg).c_str());
}

void ReplyChannel(Context& ctx, int, Argument arg) {
    Channel(ctx, arg.value_or(""));
}

void ReplyResign(Context& ctx, int, Argument) {
    const std::string current = ctx.channel;
    Channel(ctx, current);
}

void ReplyKickOrBan(Context& ctx, int code, Argument arg) {
    HeadAndRest victim = SplitAtBlank(arg.value_or(""));
    SendF(ctx, szMessages[code], victim.head.c_str(), ctx.botName.c_str(),
          victim.rest.value_or("").c_str());
}

// The unban line has no place for a reason; any words after the name are dropped.
void ReplyUnban(Context& ctx, int, Argument arg) {
    HeadAndRest victim = SplitAtBlank(arg.value_or(""));
    SendF(ctx, szMessages[EID_UNBAN], victim.head.c_str(), ctx.botName.c_str());
}

struct BotReply {
    int nCode;
    void (*reply)(Context&, int code, Argument arg);
};

constexpr std::array<BotReply, 18> kReplies = {{
    {EID_EMOTE, ReplyEmote},
    {EID_WHISPEROUT, ReplyWhisper},
    {EID_WHOIS, ReplyWhois},
    {EID_WHOAMI, ReplyWhoami},
    {EID_WHO, ReplyWho},
    {EID_RESIGN, ReplyResign},
    {EID_IGNORE, ReplyWithArgument},
    {EID_UNIGNORE, ReplyWithArgument},
    {EID_STATS, ReplyWithArgument},
    {EID_DES, ReplyWithArgument},
    {EID_CHANNELJOIN, ReplyChannel},
    {EID_AWAY, ReplyAsStored},
    {EID_DND, ReplyAsStored},
    {EID_TIME, ReplyAsStored},
    {EID_USERS, ReplyUsers},
    {EID_KICK, ReplyKickOrBan},
    {EID_BAN, ReplyKickOrBan},
    {EID_UNBAN, ReplyUnban},
}};

constexpr std::size_t LongestCommand() {
    std::size_t longest = 0;
    for (const BotCommand& row : structCommands)
        longest = std::max(longest, row.szString.size());
    return longest;
}

constexpr bool NonEmptyLowerCase() {
    for (const BotCommand& row : structCommands) {
        if (row.szString.empty())
            return false;
        for (char c : row.szString)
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
    std::array<unsigned char, structCommands.size()> rows{};
    // The rows of letter c are rows[start[c]] .. rows[start[c + 1] - 1].
    std::array<unsigned char, 257> start{};
};

constexpr RowsByFirstLetter GroupByFirstLetter() {
    RowsByFirstLetter g;
    unsigned char k = 0;
    for (int c = 0; c < 256; ++c) {
        g.start[static_cast<std::size_t>(c)] = k;
        for (std::size_t i = 0; i < structCommands.size(); ++i)
            if (static_cast<unsigned char>(structCommands[i].szString.front()) == c)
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
        const BotCommand& row = structCommands[kRowsByFirstLetter.rows[k]];
        if (head.starts_with(row.szString))
            return &row;
    }
    return nullptr;
}

constexpr int LargestReplyCode() {
    int largest = 0;
    for (const BotReply& row : kReplies)
        largest = std::max(largest, row.nCode);
    return largest;
}

// The first row of kReplies for each code, looked up by the code itself.
constexpr auto kReplyOfCode = [] {
    std::array<const BotReply*, LargestReplyCode() + 1> first{};
    for (const BotReply& row : kReplies)
        if (first[static_cast<std::size_t>(row.nCode)] == nullptr)
            first[static_cast<std::size_t>(row.nCode)] = &row;
    return first;
}();

const BotReply* FindReply(int code) {
    if (code < 0 || static_cast<std::size_t>(code) >= kReplyOfCode.size())
        return nullptr;
    return kReplyOfCode[static_cast<std::size_t>(code)];
}

} // namespace

int AnswerBotLine(Context& ctx, char* line) {
    const std::string_view text(line);
    if (ctx.botLines != nullptr)
        ctx.botLines->append(text);
    if (ctx.debug)
        Log(ctx, "DEBUG: Line completed -- parsing");
    JoinLineTo(ctx.lineBuffer, {ctx.channel, ": <", ctx.botName, "> ", text});
    Log(ctx, ctx.lineBuffer);
    if (text.empty() || text.front() != '/')
        return 1;
    const BotCommand* command = MatchCommand(text.substr(1));
    if (command == nullptr)
        return 1;
    Argument arg;
    if (std::size_t blank = text.find(' '); blank != std::string_view::npos)
        arg = text.substr(blank + 1);
    if (const BotReply* reply = FindReply(command->nCode))
        reply->reply(ctx, command->nCode, arg);
    return 1;
}

} // namespace robotenv
