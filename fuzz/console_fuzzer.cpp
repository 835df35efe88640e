// The operator's input: a chosen entry of the command list and a typed text,
// one Enter after the other, or a line of the windowless front end that names
// the entry, with a logged-in bot watching. Each event may
// send only the lines its kind makes, and the roster, the user list and the
// user count must keep agreeing.
#include "fuzz_check.h"
#include "known_text.h"

#include "commands/operator/console.h"
#include "commands/operator/operator_commands.h"
#include "commands/operator/operator_input.h"
#include "protocol/catalogue.h"
#include "support/fakes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace robotenv::fuzz {

namespace {

using test::FakeBot;
using test::World;

// The typed text is read as into a buffer of 255 bytes.
constexpr std::size_t kInputLimit = 254;

// Kick and ban lines without a reason end with the actor and a full stop.
constexpr const char* kKickNoReason = "1018 INFO \"%s was kicked out of the channel by %s.\"";
constexpr const char* kBanNoReason = "1018 INFO \"%s was banned by %s.\"";

struct Sends {
    std::vector<std::string_view> templates;
    int lines = 1;
};

// The lines each event code may send; the raw text is checked on its own.
Sends SendsOf(int code) {
    switch (code) {
    case EID_USERS:
    case EID_TIME:
        return {{szMessages[code]}};
    case CMD_TEXT + EID_KICK:
        return {{szMessages[EID_KICK], kKickNoReason, szMessages[EID_LEAVE]}, 2};
    case CMD_TEXT + EID_BAN:
        return {{szMessages[EID_BAN], kBanNoReason, szMessages[EID_LEAVE]}, 2};
    case CMD_RAW:
        return {{}, 0};
    default:
        return {{szMessages[code - CMD_TEXT]}};
    }
}

class Session {
  public:
    explicit Session(FuzzedDataProvider& in) : in_(in), bot_(world_) { bot_.logIn(); }

    void run() {
        while (in_.remaining_bytes() > 0) {
            if (in_.ConsumeIntegralInRange<int>(0, 3) == 0) {
                typeLine(in_.ConsumeRandomLengthString(400));
            } else {
                choose();
                // No zero byte can be typed into the edit line.
                std::string typed = in_.ConsumeRandomLengthString(400);
                std::erase(typed, '\0');
                world_.window.edit.setText(typed);
                enter(typed, [&] { OnEditEnter(ctx()); });
            }
            CheckWindow(world_.ctx);
        }
    }

  private:
    Context& ctx() { return world_.ctx; }

    // An entry of the command list by its row, or no selection, or an entry
    // whose item data is no event code.
    void choose() {
        MemoryComboBox& list = world_.window.commandList;
        const int pick = in_.ConsumeIntegralInRange<int>(0, 16);
        if (pick < static_cast<int>(Commands.size())) {
            for (int i = 0; i < list.count(); ++i)
                if (list.textAt(i) == Commands[static_cast<std::size_t>(pick)].szString)
                    list.setCurSel(i);
            code_ = Commands[static_cast<std::size_t>(pick)].nCode;
        } else if (pick == 15) {
            list.setCurSel(-1);
            code_ = CMD_TEXT + EID_TALK;
        } else {
            const int odd = in_.ConsumeIntegral<int>();
            list.entries.push_back({"Odd", odd});
            list.setCurSel(list.count() - 1);
            code_ = odd == -1 ? CMD_TEXT + EID_TALK : odd;
        }
    }

    // The operator's line without a window: an entry's label and the text.
    void typeLine(std::string line) {
        std::erase(line, '\0');
        std::erase(line, '\n');
        const OperatorLine parsed = ParseOperatorLine(world_.window.commandList, line);
        if (parsed.kind != OperatorLine::Command) {
            const bool checked = world_.window.multiChannel.isChecked();
            const std::string hint = HandleOperatorLine(ctx(), line);
            FUZZ_CHECK(bot_.take().empty());
            if (parsed.kind == OperatorLine::Unknown)
                FUZZ_CHECK(!hint.empty() && world_.window.multiChannel.isChecked() == checked);
            else
                FUZZ_CHECK(hint.empty() && world_.window.multiChannel.isChecked() ==
                                               (parsed.kind == OperatorLine::MultiChannelOn));
            return;
        }
        const int data = world_.window.commandList.itemData(parsed.entry);
        code_ = data == -1 ? CMD_TEXT + EID_TALK : data;
        const std::string typed(parsed.text);
        enter(typed, [&] { FUZZ_CHECK(HandleOperatorLine(ctx(), line).empty()); });
    }

    // Presses Enter, through `press`, with `typed` in the edit line.
    template <typename Press> void enter(const std::string& typed, Press press) {
        std::string input = typed.substr(0, kInputLimit);
        input.resize(std::min(input.size(), input.find_first_of("\r\n")));
        const std::vector<std::string> logBefore = world_.window.eventLog.lines;
        const auto rosterBefore = std::ssize(ctx().roster);
        const int usersBefore = ctx().reportedUserCount;
        const std::string channelBefore = ctx().channel;

        press();

        const std::string sent = bot_.take();
        const bool known =
            Commands.end() != std::find_if(Commands.begin(), Commands.end(),
                                           [&](auto& row) { return row.nCode == code_; });
        const bool cleared = world_.window.edit.value.empty();
        const bool channelMoved = code_ == CMD_TEXT + EID_CHANNELJOIN && !input.empty();
        if (!known) {
            FUZZ_CHECK(sent.empty() && world_.window.edit.value == typed);
            FUZZ_CHECK(world_.window.eventLog.lines == logBefore);
            return;
        }
        if (code_ == CMD_RAW) {
            const bool protocol = !input.empty() && input[0] >= '0' && input[0] <= '9';
            FUZZ_CHECK_SAYING(sent == (protocol ? input + "\r\n" : ""), EscapeBytes(sent));
        } else {
            const Sends may = SendsOf(code_);
            FUZZ_CHECK_SAYING(IsLinesOf(sent, may.templates, may.lines),
                              "code " + std::to_string(code_) + " sent " + EscapeBytes(sent));
        }
        // A dropped event leaves everything as it was, the typed text included.
        if (!cleared && !channelMoved) {
            FUZZ_CHECK(world_.window.edit.value == typed);
            FUZZ_CHECK(sent.empty() && world_.window.eventLog.lines == logBefore);
            FUZZ_CHECK(std::ssize(ctx().roster) == rosterBefore &&
                       ctx().reportedUserCount == usersBefore);
        }
        if (code_ < CMD_TEXT || code_ == CMD_RAW)
            FUZZ_CHECK(cleared);
        if (channelMoved) {
            FUZZ_CHECK(world_.window.edit.value == typed);
            FUZZ_CHECK(std::ssize(ctx().roster) == 1 && ctx().reportedUserCount == usersBefore);
        } else {
            // Only a channel change sets the roster apart from the count.
            FUZZ_CHECK(ctx().reportedUserCount - usersBefore ==
                       std::ssize(ctx().roster) - rosterBefore);
            FUZZ_CHECK(ctx().channel == channelBefore);
        }
    }

    FuzzedDataProvider& in_;
    World world_;
    FakeBot bot_;
    int code_ = 0;
};

} // namespace

} // namespace robotenv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    robotenv::fuzz::Session(in).run();
    return 0;
}
