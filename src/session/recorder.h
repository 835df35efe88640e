// What a recording of the session hears: the bot logging in, speaking and
// going, and the operator's events as they were taken.
#pragma once

#include <string_view>

namespace robotenv {

class SessionRecorder {
  public:
    virtual ~SessionRecorder() = default;
    // The bot has just logged in.
    virtual void botLoggedIn() = 0;
    // The logged-in bot's connection has ended.
    virtual void botLeft() = 0;
    // One line of the logged-in bot, as edited, without its line end.
    virtual void botLine(std::string_view line) = 0;
    // An event the operator gave and the console took: its command-list label
    // and the edit line's text it read (empty for an event that reads none).
    virtual void operatorEvent(std::string_view label, std::string_view text) = 0;
};

} // namespace robotenv
