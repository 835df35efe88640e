// A script file's text through line assembly, and each assembled line through
// the interpreter, as the runner does it. The lines must be those that the
// assembly rules give, worked out here once more by a plain reading of them.
#include "fuzz_check.h"
#include "script_check.h"

#include "commands/script/line_assembly.h"
#include "commands/script/script_file.h"
#include "core/format.h"
#include "session/roster.h"
#include "support/fakes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>

namespace robotenv::fuzz {

namespace {

using Lookup = LineAssembler::Lookup;

// The assembly rules, one after the other. At the line limit the character
// that meets the full line begins the next piece; a value that would carry the
// line past the limit is cut there.
class PlainAssembler {
  public:
    explicit PlainAssembler(std::string text) : text_(std::move(text)) {
        text_ = text_.substr(0, text_.find('\0'));
        // A byte-order mark at the very start is no part of the first line.
        if (text_.rfind("\xEF\xBB\xBF", 0) == 0)
            pos_ = 3;
    }

    // Whether the last line lost a "$" that named no variable.
    bool strayDollar = false;

    bool next(std::string& line, const Lookup& lookup) {
        line.clear();
        strayDollar = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '\n')
                return true;
            if (c == '\r')
                continue;
            if (line.size() == kScriptLineSize) {
                --pos_;
                return true;
            }
            if (c == '\\') {
                if (pos_ == text_.size())
                    break;
                // In the text of "/awaitre" a backslash before anything but
                // the script's own escapes stays, and what follows it is plain.
                if (std::string_view("\\$ \t\r\n").find(text_[pos_]) == std::string_view::npos &&
                    line.find(' ') == 8 && line[0] == '/' &&
                    EqualsNoCase(std::string_view(line).substr(1, 7), "awaitre")) {
                    line += '\\';
                    continue;
                }
                line += text_[pos_++];
            } else if (c == '$') {
                if (!line.empty() && line[0] == '#')
                    continue;
                dollar(line, lookup);
            } else {
                line += c;
            }
        }
        // A last line without its LF runs as well.
        return !line.empty();
    }

  private:
    void dollar(std::string& line, const Lookup& lookup) {
        static constexpr std::array<std::pair<std::string_view, ScriptVariable>, 3> kNames = {{
            {"users", ScriptVariable::Users},
            {"channel", ScriptVariable::Channel},
            {"botname", ScriptVariable::BotName},
        }};
        for (const auto& [name, variable] : kNames) {
            if (EqualsNoCase(std::string_view(text_).substr(pos_, name.size()), name)) {
                pos_ += name.size();
                line += lookup(variable);
                line.resize(std::min(line.size(), kScriptLineSize));
                return;
            }
        }
        strayDollar = true;
    }

    std::string text_;
    std::size_t pos_ = 0;
};

std::string Without(std::string text, std::string_view bytes) {
    std::erase_if(text, [&](char c) { return bytes.find(c) != std::string_view::npos; });
    return text;
}

} // namespace

} // namespace robotenv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace robotenv;
    FuzzedDataProvider in(data, size);
    test::World world;
    test::FakeBot bot(world);
    bot.logIn();
    Chat& chat = world.chat;
    Link& link = world.link;
    // Values the variables may have: any name a bot can log in with, any
    // channel a bot can join, a count users can reach.
    chat.setBotName(
        fuzz::Without(in.ConsumeRandomLengthString(15), std::string_view("\0\4\b\n\25", 5)));
    Channel(chat, link,
            fuzz::Without(in.ConsumeRandomLengthString(40), std::string_view("\0\n", 2)));
    // The count moves by one per user added or removed, and goes below zero
    // only when scripts remove users after the bot has left.
    chat.setUserCount(in.ConsumeIntegralInRange<int>(-100000, 100000));
    world.scripts.fail = in.ConsumeBool();
    bot.take();
    std::string text = in.ConsumeRemainingBytesAsString();
    text.resize(std::min(text.size(), kMaxScriptFile));

    const LineAssembler::Lookup lookup = [&](ScriptVariable v) { return VariableValue(chat, v); };
    LineAssembler assembler(text);
    fuzz::PlainAssembler plain(text);
    std::string line;
    std::string expected;
    int lines = 0;
    while (true) {
        const bool more = assembler.next(line, lookup);
        FUZZ_CHECK(plain.next(expected, lookup) == more);
        if (!more)
            break;
        FUZZ_CHECK_SAYING(line == expected, "assembled " + EscapeBytes(line) + "\n  expected " +
                                                EscapeBytes(expected));
        FUZZ_CHECK(line.size() <= kScriptLineSize && line.find('\0') == std::string::npos);
        FUZZ_CHECK(++lines <= static_cast<int>(text.size()) + 1);
        FUZZ_CHECK(assembler.strayDollar() == plain.strayDollar);
        if (fuzz::ExecuteChecked(world, bot, "fuzz.scr", line, assembler.strayDollar()) == 0)
            break;
    }
    return 0;
}
