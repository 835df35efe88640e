// The bot's byte stream: chunks of any bytes through the session's receive and the login
// dialogue, with closes, receive errors, reported closes and second
// connections in between, over a wire that a network's faults may cut up,
// gather, delay and stall. A model worked out from the bytes alone says what
// the receive buffer must hold, what the bot must be sent after each call
// (once the wire has let go of what it held back), and where the password
// lies in what the transcript shows of the call.
#include "fuzz_check.h"
#include "known_text.h"

#include "protocol/faulty_net.h"
#include "protocol/line_formats.h"
#include "support/fakes.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>

namespace robotenv::fuzz {

namespace {

using test::FakeBot;
using test::World;

// The lines a logged-in bot's slash commands are answered with.
const std::vector<std::string_view> kReplies = {
    kWhoisFormat,      kWhoamiFormat, kSquelchedFormat, kUnsquelchedFormat, kAwayLine,
    kDoNotDisturbLine, kWhoFormat,    kUserCountFormat, kStatsFormat,       kTimeLine,
    kDesignatedFormat, kKickedFormat, kBannedFormat,    kUnbannedFormat,    kChannelFormat,
    kWhisperToFormat,  kEmoteFormat,  kErrorFormat,
};

constexpr int kRecvError = 104;

bool IsContinuation(unsigned char b) {
    return (b & 0xc0) == 0x80;
}

// The first `limit` bytes of a name, less the character the cut would split.
// Read from the start, a character is a lead byte and all the continuation
// bytes it calls for; any other byte stands alone.
std::string CutName(std::string_view text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const auto b = static_cast<unsigned char>(text[end]);
        std::size_t length = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 :
                             b >= 0xf0 && b <= 0xf4 ? 4 : 1;
        for (std::size_t k = 1; k < length; ++k)
            if (end + k >= text.size() || !IsContinuation(static_cast<unsigned char>(text[end + k])))
                length = 1;
        if (end + length > limit)
            break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

// What the connection should be, from the bytes the bot sent.
struct Model {
    bool connected = false;
    LoginState state = LoginState::AwaitingSelector;
    int echo = 1;
    std::string pending; // the unconsumed bytes
    std::string name;
    std::size_t scriptsStarted = 0;
    // Whether every line the bot has sent since it connected is UTF-8: then
    // so must be every reply.
    bool linesUtf8 = true;
};

// The editing bytes applied to a chunk, as the bot's terminal would, into
// `kept`, and where in the chunk each kept byte was into `origin`. A zero
// byte goes by itself.
void Edit(std::string_view chunk, int& echo, std::string& kept, std::vector<std::size_t>& origin) {
    kept.clear();
    origin.clear();
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c == '\0')
            continue;
        if (c == kErase) {
            if (!kept.empty()) {
                kept.pop_back();
                origin.pop_back();
            }
        } else if (c == kEchoToggle) {
            echo = echo != 0 ? 0 : 1;
        } else if (c == kLineKill) {
            kept.clear();
            origin.clear();
        } else {
            kept += c;
            origin.push_back(i);
        }
    }
}

// Bytes that the transcript shows as they are even in the password: they
// tell nothing of it.
bool TellsNothing(char c) {
    return c == '\r' || c == '\n' || c == kErase || c == kEchoToggle || c == kLineKill;
}

// What the transcript shows of `told` hides each byte in `password` that
// tells something, and shows every other byte as it is.
void CheckShown(std::string_view told, std::string_view shown, PasswordBytes password) {
    FUZZ_CHECK(shown.size() == told.size());
    for (std::size_t i = 0; i < told.size(); ++i) {
        const bool hidden = i >= password.from && i < password.to && !TellsNothing(told[i]);
        FUZZ_CHECK_SAYING(shown[i] == (hidden ? '*' : told[i]),
                          "byte " + std::to_string(i) + " of " + EscapeBytes(told) + " shown as " +
                              EscapeBytes(shown));
    }
}

// The world's wire tap, in the transcript's place: what the session told
// it, and what the transcript shows of that.
struct Tap : WireTap {
    struct Told {
        char direction;
        std::string bytes;
        std::string shown;
    };
    std::vector<Told> told;

    void fromBot(std::string_view bytes, PasswordBytes password) override {
        told.push_back({kFromBot, std::string(bytes), ShownBytes(bytes, password)});
    }
    void toBot(std::string_view bytes, PasswordBytes password) override {
        told.push_back({kToBot, std::string(bytes), ShownBytes(bytes, password)});
    }
};

struct Expected {
    int result = 1;
    std::string exact; // sent first, byte for byte
    int replies = 0;   // then at most this many reply lines
    std::vector<std::string_view> boxes;
    // The password in the chunk as it came, from its first byte to its line
    // feed, and in the echo, which comes first when there is one.
    PasswordBytes password;
    PasswordBytes echoedPassword;
    bool echoed = false;
};

const std::string kRecvErrorBox =
    "Unable to recv: error code " + std::to_string(kRecvError) + " (Connection reset by peer)";

// The sizes of the pieces that reach the bot's socket.
struct PieceSizes : FaultyNet::Watcher {
    std::vector<std::size_t> sizes;
    void handedOn(std::size_t bytes) override { sizes.push_back(bytes); }
    void dropped() override {}
    void marked(std::string_view) override {}
};

class Session {
  public:
    Session(FuzzedDataProvider& in, KnownLines& replies) : in_(in), replies_(replies) {
        world_.link.wireTap = &tap_;
        wire_.setWatcher(&pieces_);
        world_.link.net = &wire_;
        world_.link.faults = &wire_;
    }

    void run() {
        while (in_.remaining_bytes() > 0) {
            if (!model_.connected)
                connect();
            switch (in_.ConsumeIntegralInRange<int>(0, 11)) {
            case 0:
                peerCloses(false);
                break;
            case 1:
                peerCloses(true);
                break;
            case 2:
                reportedClose();
                break;
            case 3:
                secondConnection();
                break;
            case 4:
                toggleSomething();
                break;
            case 11:
                changeTheWire();
                break;
            default:
                sendChunk(
                    in_.ConsumeBytesAsString(in_.ConsumeIntegralInRange<std::size_t>(1, 1200)));
                break;
            }
            CheckWindow(world_);
        }
    }

  private:
    test::FakeNet::Peer& peer() { return *peer_; }

    void connect() {
        const bool loopback = in_.ConsumeBool();
        const uint32_t addr = loopback ? 0x0100007f : in_.ConsumeIntegral<uint32_t>();
        // A connection begins with the run's faults.
        splitMax_ = runSplitMax_;
        bot_.emplace(world_, addr);
        letGo();
        // The fake socket layer never forgets a peer, so its entry stays put.
        peer_ = &world_.net.peers[bot_->socket];
        const uint32_t shown = addr == 0x0100007f ? world_.net.hostAddress : addr;
        const auto* o = reinterpret_cast<const unsigned char*>(&shown);
        // Built without printf, which costs more under the sanitizer than the
        // connection it checks.
        // Each octet is written short of the last byte, which keeps room for
        // the dot or bracket after it.
        char greeting[40] = "Connection from [";
        char* const last = std::end(greeting) - 1;
        char* end = greeting + std::strlen(greeting);
        for (int k = 0; k < 4; ++k) {
            end = std::to_chars(end, last, o[k]).ptr;
            *end++ = k < 3 ? '.' : ']';
        }
        const std::string_view expected(greeting, static_cast<std::size_t>(end - greeting));
        FUZZ_CHECK(world_.link.botSocket == bot_->socket);
        FUZZ_CHECK_SAYING(SameBytes(peer().sent, expected), expected);
        peer().sent.clear();
        FUZZ_CHECK(tap_.told.size() == 1 && tap_.told[0].direction == kToBot);
        CheckShown(tap_.told[0].bytes, tap_.told[0].shown, {});
        FUZZ_CHECK(SameBytes(tap_.told[0].bytes, expected));
        tap_.told.clear();
        FUZZ_CHECK(world_.link.loginState == LoginState::AwaitingSelector &&
                   world_.link.echo == 1 && world_.chat.userCount() == 1);
        FUZZ_CHECK(world_.link.receiveBuffer.length == 0 && world_.link.receiveBuffer.start == 0);
        model_ = Model{};
        model_.connected = true;
        model_.scriptsStarted = world_.scripts.started.size();
    }

    void sendChunk(std::string chunk) {
        world_.net.push(bot_->socket, std::move(chunk));
        // A chunk larger than the buffer's free space takes several receives.
        while (model_.connected && !peer().chunks.empty())
            receive();
    }

    void peerCloses(bool withError) {
        peer().chunks.clear();
        peer().failRecv = withError ? kRecvError : 0;
        receive();
    }

    // The bot's close is reported by the event loop: the connection ends silently.
    void reportedClose() {
        const std::size_t boxes = world_.dialogs.boxes.size();
        world_.net.reportClosed(bot_->socket);
        FUZZ_CHECK(world_.link.botSocket == INVALID_SOCKET && peer().closedByUs);
        FUZZ_CHECK(world_.dialogs.boxes.size() == boxes);
        FUZZ_CHECK(bot_->take().empty());
        FUZZ_CHECK(world_.link.loginState == LoginState::AwaitingSelector &&
                   world_.chat.userCount() == 0);
        FUZZ_CHECK(tap_.told.empty());
        model_.connected = false;
    }

    // A newcomer while the bot is connected is turned away, the bot undisturbed.
    void secondConnection() {
        const Socket newcomer = world_.net.connect();
        world_.net.reportReadable(world_.net.kListener);
        letGo();
        FUZZ_CHECK(world_.net.peers[newcomer].closedByUs);
        FUZZ_CHECK(world_.net.peers[newcomer].sent.empty());
        FUZZ_CHECK(world_.link.botSocket == bot_->socket && !peer().closedByUs);
        FUZZ_CHECK(world_.link.loginState == model_.state);
        FUZZ_CHECK(bot_->take().empty());
        FUZZ_CHECK(tap_.told.empty());
    }

    // A fault of the wire for this connection, as a "/net" line gives it, or
    // for every connection from the next one on.
    void changeTheWire() {
        NetFault fault;
        switch (in_.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            fault.kind = NetFault::Kind::Split;
            fault.first = in_.ConsumeIntegralInRange<int>(1, 8);
            fault.second = in_.ConsumeIntegralInRange<int>(fault.first, 32);
            break;
        case 1:
            fault.kind = NetFault::Kind::Join;
            fault.first = in_.ConsumeIntegralInRange<int>(0, 100);
            break;
        case 2:
            fault.kind = NetFault::Kind::Lag;
            fault.first = in_.ConsumeIntegralInRange<int>(0, 300);
            fault.second = in_.ConsumeIntegralInRange<int>(0, fault.first);
            break;
        case 3:
            fault.kind = NetFault::Kind::Stall;
            fault.first = in_.ConsumeIntegralInRange<int>(0, 500);
            break;
        default:
            fault.kind = NetFault::Kind::Clear;
            break;
        }
        const auto splitMax = [&](std::optional<int> before) -> std::optional<int> {
            if (fault.kind == NetFault::Kind::Split)
                return fault.second;
            if (fault.kind == NetFault::Kind::Join || fault.kind == NetFault::Kind::Clear)
                return std::nullopt;
            return before;
        };
        if (in_.ConsumeBool()) {
            WireFaults run;
            run.take(fault);
            wire_.setRunFaults(run);
            runSplitMax_ = splitMax(std::nullopt);
        } else {
            wire_.take(fault);
            splitMax_ = splitMax(splitMax_);
        }
        letGo();
    }

    // The test plays the event loop: the wire's alarm rings until it holds
    // nothing back, each piece no larger than a split allows, but for what a
    // close sends at once.
    void letGo() {
        alarm_.ringUntil({}, [this] { wire_.ring(); });
        const std::vector<std::size_t>& sizes = pieces_.sizes;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            FUZZ_CHECK(sizes[i] >= 1 &&
                       (!splitMax_ || sizes[i] <= static_cast<std::size_t>(*splitMax_) ||
                        (!model_.connected && i + 1 == sizes.size())));
        pieces_.sizes.clear();
    }

    void toggleSomething() {
        switch (in_.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            world_.chat.setDebug(!world_.chat.debug());
            break;
        case 1:
            world_.chat.setMultiChannel(!world_.chat.multiChannel());
            break;
        case 2:
            world_.services.loginScript = world_.services.loginScript.empty() ? "login.scr" : "";
            break;
        case 3:
            world_.scripts.fail = !world_.scripts.fail;
            break;
        default:
            world_.timer.refuse = !world_.timer.refuse;
            break;
        }
    }

    // One receive, checked against the model.
    void receive() {
        ReceiveBuffer& buf = world_.link.receiveBuffer;
        int space = ReceiveBuffer::kSize - buf.start - buf.length;
        if (space == 0)
            space = ReceiveBuffer::kSize - buf.length;
        // What this receive will take, read in place: the receive consumes it.
        std::string_view chunk;
        if (!peer().chunks.empty() && peer().failRecv == 0)
            chunk = std::string_view(peer().chunks.front()).substr(0, static_cast<std::size_t>(space));
        const Expected& expected = expect(chunk, space);
        const std::size_t chunkSize = chunk.size();
        chunk_.assign(chunk);

        const std::size_t boxesBefore = world_.dialogs.boxes.size();
        int received = 0;
        const int result = world_.session.receive(bot_->socket, buf, received);
        letGo();

        FUZZ_CHECK(buf.start >= 0 && buf.length >= 0);
        FUZZ_CHECK(buf.start + buf.length <= ReceiveBuffer::kSize);
        const std::string_view held(buf.bytes.data() + buf.start,
                                    static_cast<std::size_t>(buf.length));
        if (result == 1)
            FUZZ_CHECK(held.find('\n') == std::string_view::npos);
        FUZZ_CHECK(result == expected.result);
        FUZZ_CHECK(
            received ==
            (peer().failRecv != 0 && space > 0 ? SOCKET_ERROR : static_cast<int>(chunkSize)));
        if (model_.connected) {
            FUZZ_CHECK_SAYING(SameBytes(held, model_.pending), "held " + EscapeBytes(held) + ", expected " +
                                                          EscapeBytes(model_.pending));
            // A failed check shows the logged-in bot's text with no line end
            // as its receive buffer holds it, never an older part of it.
            const BotStream& stream = world_.verdict.checks.stream();
            if (result == 1 && world_.link.loggedIn())
                FUZZ_CHECK_SAYING(SameBytes(stream.unended(stream.logins()), model_.pending),
                                  "shown with no line end " +
                                      EscapeBytes(stream.unended(stream.logins())) +
                                      ", expected " + EscapeBytes(model_.pending));
            FUZZ_CHECK(world_.link.botSocket == bot_->socket &&
                       world_.link.loginState == model_.state);
            FUZZ_CHECK(world_.link.echo == model_.echo);
            FUZZ_CHECK(world_.chat.userCount() == 1);
        } else {
            FUZZ_CHECK(world_.link.botSocket == INVALID_SOCKET && peer().closedByUs);
            FUZZ_CHECK(world_.link.loginState == LoginState::AwaitingSelector &&
                       world_.chat.userCount() == 0);
        }

        // Checked where the fake socket keeps it, then forgotten: its room
        // is kept for the next receive.
        std::string& sent = peer().sent;
        FUZZ_CHECK_SAYING(SameBytes(std::string_view(sent).substr(0, expected.exact.size()),
                                    expected.exact),
                          "sent " + EscapeBytes(sent) + "\n  expected " +
                              EscapeBytes(expected.exact));
        const std::string_view replies = std::string_view(sent).substr(expected.exact.size());
        FUZZ_CHECK_SAYING(replies_.areLines(replies, expected.replies),
                          "unknown reply text " + EscapeBytes(replies));
        if (model_.linesUtf8)
            FUZZ_CHECK_SAYING(IsValidUtf8(replies), "reply not UTF-8: " + EscapeBytes(replies));

        const auto& boxes = world_.dialogs.boxes;
        FUZZ_CHECK(boxes.size() - boxesBefore == expected.boxes.size());
        for (std::size_t i = 0; i < expected.boxes.size(); ++i)
            FUZZ_CHECK(SameBytes(boxes[boxesBefore + i].text, expected.boxes[i]));
        FUZZ_CHECK(world_.scripts.started.size() == model_.scriptsStarted);
        checkTranscript(expected, sent);
        sent.clear();
    }

    // The transcript holds every byte the receive took and gave, in order,
    // and no byte of the password, neither in what the bot sent nor in the
    // echo.
    void checkTranscript(const Expected& e, std::string_view sent) {
        const std::vector<Tap::Told>& told = tap_.told;
        std::size_t next = 0;
        if (!chunk_.empty()) {
            FUZZ_CHECK(!told.empty() && told[0].direction == kFromBot);
            FUZZ_CHECK(SameBytes(told[0].bytes, chunk_));
            CheckShown(told[0].bytes, told[0].shown, e.password);
            next = 1;
        }
        std::size_t offset = 0;
        for (; next < told.size(); ++next) {
            const Tap::Told& out = told[next];
            FUZZ_CHECK(out.direction == kToBot);
            FUZZ_CHECK(SameBytes(out.bytes, sent.substr(offset, out.bytes.size())));
            const bool echo = offset == 0 && e.echoed;
            CheckShown(out.bytes, out.shown, echo ? e.echoedPassword : PasswordBytes{});
            offset += out.bytes.size();
        }
        FUZZ_CHECK(offset == sent.size());
        tap_.told.clear();
    }

    // Moves the model over one receive of `chunk` (empty: none to be had)
    // and says what the server must do.
    const Expected& expect(std::string_view chunk, int space) {
        // Filled anew for every receive; its room is kept.
        Expected& e = expected_;
        e.result = 1;
        e.exact.clear();
        e.replies = 0;
        e.boxes.clear();
        e.password = {};
        e.echoedPassword = {};
        e.echoed = false;
        if (chunk.empty()) {
            e.result = 0;
            model_.connected = false;
            // A full buffer receives nothing: its line is too long.
            if (space == 0)
                e.boxes.push_back("Connection closed: the bot's line is longer than 511 bytes.");
            else if (peer().failRecv != 0)
                e.boxes.push_back(kRecvErrorBox);
            else
                e.boxes.push_back("Connection closed by foreign host.");
            return e;
        }
        Edit(chunk, model_.echo, kept_, origin_);
        const std::string& kept = kept_;
        if (model_.echo != 0)
            e.exact = kept;
        e.echoed = model_.echo != 0 && !kept.empty();
        // The selector begins the first chunk, and what follows it there is
        // read as the name's chunk: the kept bytes from `taken` on.
        std::size_t taken = 0;
        if (model_.state == LoginState::AwaitingSelector) {
            if (kept.empty() || kept[0] != kSelectorByte) {
                e.result = 0;
                model_.connected = false;
                return e;
            }
            e.exact += kLoginBanner;
            model_.state = LoginState::NeedName;
            taken = 1;
        }
        // The pending bytes from `base` on are the chunk's kept ones from
        // `taken` on.
        const std::size_t base = model_.pending.size();
        model_.pending.append(kept, taken);
        std::size_t from = 0;
        for (std::size_t lf; (lf = model_.pending.find('\n', from)) != std::string::npos;
             from = lf + 1) {
            if (model_.state == LoginState::NeedPassword)
                placePassword(e, chunk.size(), base, taken, from, lf, true);
            std::string_view line(model_.pending.data() + from, lf - from);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            takeLine(line, e);
        }
        // A password that is not through yet.
        if (model_.state == LoginState::NeedPassword)
            placePassword(e, chunk.size(), base, taken, from, model_.pending.size(),
                          false);
        model_.pending.erase(0, from);
        return e;
    }

    // The password's line is the pending bytes [begin, end), of which this
    // chunk kept those from `base` on, after the `taken` kept bytes of it that
    // were not pending (the selector); `ended` when its line feed is at `end`.
    // In the chunk as it came it begins right after the line end before it,
    // erased bytes included, or at the start.
    void placePassword(Expected& e, std::size_t chunkSize, std::size_t base, std::size_t taken,
                       std::size_t begin, std::size_t end, bool ended) {
        const std::size_t from = begin > base ? begin - base + taken : 0;
        const std::size_t to = end - base + taken;
        e.echoedPassword = {from, to};
        e.password = {from == 0 ? 0 : origin_[from - 1] + 1, ended ? origin_[to] : chunkSize};
    }

    void takeLine(std::string_view line, Expected& e) {
        // The password is never read back.
        if (model_.state != LoginState::NeedPassword)
            model_.linesUtf8 = model_.linesUtf8 && IsValidUtf8(line);
        switch (model_.state) {
        case LoginState::NeedName:
            model_.name = CutName(line, kMaxUserName);
            e.exact += "Password:";
            model_.state = LoginState::NeedPassword;
            break;
        case LoginState::NeedPassword:
            model_.state = LoginState::LoggedIn;
            e.exact += "\r\n2010 NAME " + model_.name + "\r\n1007 CHANNEL \"Public Chat 1\"\r\n";
            if (!world_.services.loginScript.empty()) {
                if (world_.scripts.fail)
                    e.boxes.push_back("Unable to start login thread!");
                else
                    ++model_.scriptsStarted;
            }
            break;
        default:
            // Only a slash command is answered, with one reply at most.
            if (!line.empty() && line[0] == '/')
                ++e.replies;
            break;
        }
    }

    FuzzedDataProvider& in_;
    KnownLines& replies_;
    // Before the world, whose context tells it.
    Tap tap_;
    World world_;
    test::FakeClock clock_;
    test::FakeAlarm alarm_{clock_};
    FaultyNet wire_{world_.net, alarm_, clock_, 1};
    PieceSizes pieces_;
    // The largest piece the split of this connection and of the run allow;
    // none without a split.
    std::optional<int> splitMax_;
    std::optional<int> runSplitMax_;
    std::optional<FakeBot> bot_;
    test::FakeNet::Peer* peer_ = nullptr;
    Model model_;
    // Working memory of each receive's expectation, kept from one to the next.
    Expected expected_;
    std::string kept_;
    std::vector<std::size_t> origin_;
    std::string chunk_;
};

} // namespace

} // namespace robotenv::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The templates are taken apart once; matching keeps nothing from one
    // input to the next.
    static robotenv::fuzz::KnownLines replies(robotenv::fuzz::kReplies);
    FuzzedDataProvider in(data, size);
    robotenv::fuzz::Session(in, replies).run();
    return 0;
}
