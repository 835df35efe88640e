#include "commands/recording/session_recording.h"

#include "commands/script/escape.h"
#include "commands/script/line_assembly.h"
#include "core/format.h"
#include "core/version.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/log.h"
#include "session/services.h"

namespace robotenv {

namespace {

// Shorter pauses are left out; longer ones are rounded to this step. What was
// left out is carried into the next pause, so that short pauses in a row do
// not make the replay run ahead.
constexpr std::int64_t kShortestPauseMs = 50;
constexpr std::int64_t kPauseStepMs = 10;

constexpr std::string_view kQuit = "/quit";

// The script language cannot hold a zero byte: the text is taken up to it.
std::string_view UpToZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// A line that, after its assembly, fits a script line whole: a longer one
// would be run in pieces, the rest of it as a line of its own.
bool Fits(std::string_view head, std::string_view text) {
    return head.size() + text.size() <= kScriptLineSize;
}

// Empty when the event cannot be written so that it replays.
std::string OperatorLine(std::string_view label, std::string_view text) {
    const std::string head = "/op " + std::string(label);
    if (text.empty())
        return head;
    if (Fits(head + " ", text))
        return head + " " + EscapeScriptText(text);
    // A raw protocol line says the same as a script's raw line, which holds
    // more of it.
    if (label == "Raw" && text[0] >= '0' && text[0] <= '9')
        return EscapeScriptText(text);
    // Played cut, it would send other bytes than the operator's.
    return {};
}

std::string AwaitedLine(std::string_view line) {
    // A check needs a text to look for: the line is noted, not awaited.
    if (line.empty())
        return "# The bot sent an empty line here.";
    const std::string exact = FormatLine("/awaitline %d ", kRecordedLineWaitMs);
    if (Fits(exact, line))
        return exact + EscapeScriptText(line);
    // A line too long for an exact check is checked by as much of its start
    // as a line holds.
    const std::string holding = FormatLine("/await %d ", kRecordedLineWaitMs);
    return holding + EscapeScriptText(line.substr(0, kScriptLineSize - holding.size()));
}

} // namespace

SessionRecording::SessionRecording(Chat& chat, const Link& link, Services& services,
                                   const Clock& clock)
    : chat_(chat), link_(link), services_(services), clock_(clock) {
    services_.recorder = this;
}

SessionRecording::~SessionRecording() {
    stop();
    services_.recorder = nullptr;
}

void SessionRecording::start(std::unique_ptr<LineFile> file, const std::string& name) {
    stop();
    file_ = std::move(file);
    name_ = name;
    begun_ = false;
    LogF(chat_, "Recording the session to %s", name_.c_str());
    write("# Recorded on " + clock_.dateText() + " by " + kAppName);
    if (link_.loginState == LoginState::LoggedIn)
        begin();
}

void SessionRecording::stop() {
    if (!recording())
        return;
    // Without a login the scenario checks nothing; it says so. The file ends
    // with its "/quit" already.
    if (!begun_)
        write("# No bot logged in while this was recorded.");
    file_.reset();
    LogF(chat_, "Recording to %s stopped", name_.c_str());
}

void SessionRecording::begin() {
    begun_ = true;
    // The replay's bot logs in afresh; the box is ticked whenever a bot
    // connects, so only an unticked box is to be written.
    write(FormatLine("/awaitlogin %d", kRecordedLoginWaitMs));
    if (!chat_.multiChannel())
        write("/op Multi-channel off");
    replayedUntilMs_ = clock_.nowMs();
}

void SessionRecording::botLoggedIn() {
    if (!recording())
        return;
    if (!begun_) {
        begin();
        return;
    }
    // A bot that logs in again must do so in the replay too.
    write(FormatLine("/awaitlogin %d", kRecordedLoginWaitMs));
    replayedUntilMs_ = clock_.nowMs();
}

void SessionRecording::botLeft() {
    if (recording() && begun_)
        write(FormatLine("/awaitclose %d", kRecordedLineWaitMs));
}

void SessionRecording::botLine(std::string_view line) {
    if (!recording() || !begun_)
        return;
    write(AwaitedLine(UpToZero(line)));
    replayedUntilMs_ = clock_.nowMs();
}

void SessionRecording::operatorEvent(std::string_view label, std::string_view text) {
    if (!recording() || !begun_)
        return;
    // A replay gives its events once the bot has logged in; one given to a
    // bot that has connected again but not yet logged in has no place there.
    if (link_.loginState != LoginState::LoggedIn) {
        write("# Left out, given before the bot logged in again: " + std::string(label));
        return;
    }
    writePause();
    const std::string line = OperatorLine(label, UpToZero(text));
    if (!line.empty()) {
        write(line);
        return;
    }
    // The replay is made to fail here rather than play another event, and
    // the comment says why.
    write("# The next event's text is longer than a script line holds: it cannot be replayed.");
    write("/op (text too long to replay: " + std::string(label) + ")");
}

void SessionRecording::writePause() {
    const std::int64_t pause = clock_.nowMs() - replayedUntilMs_;
    if (pause < kShortestPauseMs)
        return;
    const std::int64_t ms = (pause + kPauseStepMs / 2) / kPauseStepMs * kPauseStepMs;
    write("/s " + std::to_string(ms));
    replayedUntilMs_ += ms;
}

void SessionRecording::write(const std::string& line) {
    if (file_ == nullptr)
        return;
    // A line that can no longer be written ends the recording: a scenario
    // with a gap would replay another session than the one recorded.
    // Each line goes in before the closing "/quit", which so ends the file
    // whenever the server ends, killed outright too.
    if (!file_->writeLine(line, kQuit)) {
        file_.reset();
        failedFile_ = name_;
        LogF(chat_, "Recording to %s stopped: the file cannot be written", name_.c_str());
    }
}

} // namespace robotenv
