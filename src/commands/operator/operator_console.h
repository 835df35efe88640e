// The operator's console as the window and the headless front end hand over
// what the operator does: an event chosen and performed with a typed text,
// the "Multi-channel" box, a line of the headless console, a script to run,
// the window's closing. What comes of it shows in the chat and the status line.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

class Chat;
struct Link;
struct OperatorEvent;
struct Services;
class StatusLine;

class OperatorConsole {
  public:
    // The parts must outlive the console.
    OperatorConsole(Chat& chat, Link& link, StatusLine& status, Services& services);
    OperatorConsole(const OperatorConsole&) = delete;
    OperatorConsole& operator=(const OperatorConsole&) = delete;

    // Performs `event` with `typed` as the edit line's text, as Enter does:
    // only its first kEditLineLength characters, and of those its first line,
    // count, as the edit line holds them. True when the edit line is to be
    // emptied.
    bool perform(const OperatorEvent& event, std::string_view typed);

    // The operator ticks (or unticks) the "Multi-channel" box, by a line or
    // in the window; a recording hears of it.
    void setMultiChannel(bool on);

    // Carries out a line of the headless console. Returns an empty text when
    // it was taken or was empty, else a one-line hint for the operator.
    std::string handleLine(std::string_view line);

    // The window's "Run script": starts the script at once, as "/r 0 FILE"
    // does, while a bot is logged in; the status line says what came of it.
    void runScript(const std::string& fileName);

    // Whether the window may close now: asks first while a bot is connected.
    bool mayClose();

    bool botLoggedIn() const;

  private:
    Chat& chat_;
    Link& link_;
    StatusLine& status_;
    Services& services_;
};

} // namespace robotenv
