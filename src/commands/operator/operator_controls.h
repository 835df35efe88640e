// What the window's menus do beyond the console's events: stop the scripts
// that run, and drop the bot's connection.
#pragma once

namespace robotenv {

class BotSession;
class Chat;
struct Link;
struct Services;
class StatusLine;
struct Verdict;

class OperatorControls {
  public:
    OperatorControls(Chat& chat, Link& link, BotSession& session, Verdict& verdict,
                     Services& services, StatusLine& status)
        : chat_(chat), link_(link), session_(session), verdict_(verdict), services_(services),
          status_(status) {}

    bool botConnected() const;
    // Ends the running scripts, logged as the operator's stop; their waiting
    // checks fail, "stopped by the operator".
    void stopScripts();
    // Ends the bot's connection, as a script's "/drop" does.
    void dropBot();

  private:
    Chat& chat_;
    Link& link_;
    BotSession& session_;
    Verdict& verdict_;
    Services& services_;
    StatusLine& status_;
};

} // namespace robotenv
