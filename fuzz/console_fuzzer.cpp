// The operator's input: a chosen entry of the command list and a typed text,
// one Enter after the other, or a line of the windowless front end that names
// the entry, with a logged-in bot watching. Each event may
// send only the lines its kind makes, and the roster, the user list and the
// user count must keep agreeing.
#include "fuzz_check.h"
#include "known_text.h"

#include "commands/operator/console.h"
#include "commands/operator/events.h"
#include "commands/operator/operator_input.h"
#include "protocol/line_formats.h"
#include "support/fakes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <map>

namespace robotenv::fuzz {

namespace {

using test::FakeBot;
using test::World;

struct Sends {
    std::vector<std::string_view> templates;
    int lines = 1;
};

// The codes the command list keeps for the events a test needs by name.
constexpr int kChannelCode = 142;
constexpr int kRawCode = 255;

// The lines each event may send; the raw text is checked on its own.
Sends SendsOf(std::string_view label) {
    const std::map<std::string_view, Sends> sends = {
        {"Ban", {{kBannedFormat, kBannedWithoutReasonFormat, kLeaveFormat}, 2}},
        {"Broadcast", {{kBroadcastFormat}}},
        {"Change state", {{kUserFlagsFormat}}},
        {"Channel", {{kChannelFormat}}},
        {"Emote", {{kEmoteFormat}}},
        {"Error", {{kErrorFormat}}},
        {"Information", {{kInfoFormat}}},
        {"Join", {{kJoinFormat}}},
        {"Kick", {{kKickedFormat, kKickedWithoutReasonFormat, kLeaveFormat}, 2}},
        {"Leave", {{kLeaveFormat}}},
        {"Raw", {{}, 0}},
        {"Time", {{kTimeLine}}},
        {"Unban", {{kUnbannedFormat}}},
        {"User count", {{kUserCountFormat}}},
        {"Talk", {{kTalkFormat}}},
        {"Whisper", {{kWhisperFromFormat}}},
    };
    return sends.at(label);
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
                enter(typed, [&] {
                    const OperatorEvent* event = ChosenEvent(chosen_);
                    return event != nullptr &&
                           world_.console.perform(*event, event->readsText() ? typed : "");
                });
            }
            CheckWindow(world_);
        }
    }

  private:
    // An entry of the command list by its row, or no selection, or an entry
    // whose item data is no event code.
    void choose() {
        const int pick = in_.ConsumeIntegralInRange<int>(0, 16);
        if (pick < static_cast<int>(kOperatorEvents.size())) {
            chosen_ = kOperatorEvents[static_cast<std::size_t>(pick)].code;
            code_ = chosen_;
        } else if (pick == 15) {
            chosen_ = -1;
            code_ = kTalkEventCode;
        } else {
            chosen_ = in_.ConsumeIntegral<int>();
            code_ = chosen_ == -1 ? kTalkEventCode : chosen_;
        }
    }

    // The operator's line without a window: an entry's label and the text.
    void typeLine(std::string line) {
        std::erase(line, '\0');
        std::erase(line, '\n');
        const OperatorLine parsed = ParseOperatorLine(line);
        if (parsed.kind != OperatorLine::Event) {
            const bool checked = world_.chat.multiChannel();
            const std::string hint = world_.console.handleLine(line);
            FUZZ_CHECK(bot_.take().empty());
            if (parsed.kind == OperatorLine::Unknown)
                // An empty line is ignored; anything else that names no event gets a hint.
                FUZZ_CHECK(hint.empty() == line.empty() && world_.chat.multiChannel() == checked);
            else
                FUZZ_CHECK(hint.empty() && world_.chat.multiChannel() ==
                                               (parsed.kind == OperatorLine::MultiChannelOn));
            return;
        }
        code_ = parsed.event->code;
        const std::string typed(parsed.text);
        enter(typed, [&] {
            world_.status.clear();
            FUZZ_CHECK(world_.console.handleLine(line).empty());
            // Without a window there is no edit line: the window's would be
            // emptied unless the status line says the event was dropped, or it
            // moved the bot to another channel.
            return world_.status.message().empty() && code_ != kChannelCode;
        });
    }

    // Presses Enter, through `press`, with `typed` in the edit line; `press`
    // says whether the edit line is emptied.
    template <typename Press> void enter(const std::string& typed, Press press) {
        std::string input = typed.substr(0, kEditLineLength);
        input.resize(std::min(input.size(), input.find_first_of("\r\n")));
        const auto logBefore = world_.view.log;
        const auto rosterBefore = std::ssize(world_.chat.users());
        const int usersBefore = world_.chat.userCount();
        const std::string channelBefore = world_.chat.channel();

        const bool cleared = press();

        const std::string sent = bot_.take();
        const OperatorEvent* event = FindOperatorEvent(code_);
        const bool channelMoved = code_ == kChannelCode && !input.empty();
        if (event == nullptr) {
            FUZZ_CHECK(sent.empty() && !cleared);
            FUZZ_CHECK(world_.view.log == logBefore);
            return;
        }
        if (code_ == kRawCode) {
            const bool protocol = !input.empty() && input[0] >= '0' && input[0] <= '9';
            FUZZ_CHECK_SAYING(sent == (protocol ? input + "\r\n" : ""), EscapeBytes(sent));
        } else {
            const Sends may = SendsOf(event->label);
            FUZZ_CHECK_SAYING(IsLinesOf(sent, may.templates, may.lines),
                              "code " + std::to_string(code_) + " sent " + EscapeBytes(sent));
        }
        // Names and the channel are kept from earlier events: while all that
        // the operator gave was UTF-8, so is all that the bot gets.
        if (event->readsText())
            textsUtf8_ = textsUtf8_ && IsValidUtf8(input);
        if (textsUtf8_)
            FUZZ_CHECK_SAYING(IsValidUtf8(sent), "not UTF-8: " + EscapeBytes(sent));
        // A dropped event leaves everything as it was, the typed text included.
        if (!cleared && !channelMoved) {
            FUZZ_CHECK(sent.empty() && world_.view.log == logBefore);
            FUZZ_CHECK(std::ssize(world_.chat.users()) == rosterBefore &&
                       world_.chat.userCount() == usersBefore);
        }
        if (!event->readsText() || code_ == kRawCode)
            FUZZ_CHECK(cleared);
        if (channelMoved) {
            FUZZ_CHECK(!cleared);
            FUZZ_CHECK(std::ssize(world_.chat.users()) == 1 &&
                       world_.chat.userCount() == usersBefore);
        } else {
            // Only a channel change sets the roster apart from the count.
            FUZZ_CHECK(world_.chat.userCount() - usersBefore ==
                       std::ssize(world_.chat.users()) - rosterBefore);
            FUZZ_CHECK(world_.chat.channel() == channelBefore);
        }
    }

    FuzzedDataProvider& in_;
    World world_;
    FakeBot bot_;
    // The code the chosen entry carries, and the code of the event it means.
    int chosen_ = 0;
    int code_ = 0;
    bool textsUtf8_ = true;
};

} // namespace

} // namespace robotenv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    robotenv::fuzz::Session(in).run();
    return 0;
}
