// Records a live session as a scenario that replays it: the operator's events
// as "/op" lines, the pauses between them, and the bot's lines as checks.
#pragma once

#include "platform/clock.h"
#include "platform/files.h"
#include "session/recorder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace robotenv {

class Chat;
struct Link;
struct Services;

// What a recording writes, for the bot's answers and its login; a replay
// that waits longer than these has found a fault in the bot.
inline constexpr int kRecordedLoginWaitMs = 10000;
inline constexpr int kRecordedLineWaitMs = 5000;

class SessionRecording : public SessionRecorder {
  public:
    // Hears the session from now until it is destroyed, as the services'
    // recorder; the chat and the link are read, and the log tells of it.
    SessionRecording(Chat& chat, const Link& link, Services& services, const Clock& clock);
    // Stops a recording still going, as stop() does.
    ~SessionRecording() override;
    SessionRecording(const SessionRecording&) = delete;
    SessionRecording& operator=(const SessionRecording&) = delete;

    // Records into `file`, named `name` in what the log says; a recording
    // already going is stopped first. The scenario begins at once when a bot
    // is logged in, else at the next login.
    void start(std::unique_ptr<LineFile> file, const std::string& name);
    // Closes the file, which ends with "/quit" (as it does after every line
    // written); nothing when no recording is going.
    void stop();
    bool recording() const { return file_ != nullptr; }
    // The file of a recording that stopped because it could not be written
    // there; empty when none did.
    const std::string& failedFile() const { return failedFile_; }

    void botLoggedIn() override;
    void botLeft() override;
    void botLine(std::string_view line) override;
    void operatorEvent(std::string_view label, std::string_view text) override;

  private:
    void begin();
    // Writes the time since the last point the replay waits for as a sleep.
    void writePause();
    void write(const std::string& line);

    Chat& chat_;
    const Link& link_;
    Services& services_;
    const Clock& clock_;
    std::unique_ptr<LineFile> file_;
    std::string name_;
    // Whether the scenario has begun with a bot's login.
    bool begun_ = false;
    // The moment the replay is at after the last line written: a bot's line
    // or login that it waited for, or the end of the last sleep.
    std::int64_t replayedUntilMs_ = 0;
    std::string failedFile_;
};

} // namespace robotenv
