// The bot's session: the listener, the life of the one connection, the bytes
// that come in on it and the login they make. It drives the bot's link, the
// chat, the verdict's checks and the services as a bot comes, talks and goes.
#pragma once

#include "platform/net.h"
#include "protocol/wire.h"
#include "session/run_record.h"

#include <string>
#include <string_view>

namespace robotenv {

class Chat;
struct Link;
struct ReceiveBuffer;
struct Services;
struct Verdict;

// Why a connection ended, as the log and the checks it ends say it.
inline constexpr const char* kBotDisconnected = "the bot disconnected";
inline constexpr const char* kNoSelectorByte = "the bot's first byte was not the selector byte";
inline constexpr const char* kScenarioDropped = "the scenario dropped the connection";
inline constexpr const char* kScenarioReset = "the scenario reset the connection";
inline constexpr const char* kOperatorDropped = "the operator dropped the connection";
inline constexpr const char* kFloodDropped = "the bot went beyond the flood limit";
inline constexpr const char* kLoginRefused = "the login was refused";
// What a refused login is told, in an error line, before its connection ends.
inline constexpr const char* kLoginRefusedText = "Login refused.";

// Logs the end of the bot's connection and why: the one wording of it.
void LogConnectionClosed(Chat& chat, const Link& link, std::string_view why);

// How the server ends a connection: with an orderly close, or with a reset
// as a failing network does.
enum class Hangup { Close, Reset };

// Who ended a connection: the server (a scenario's drop, a limit, a login
// that did not come) or the bot (its close, a receive that failed).
enum class EndedBy { Server, Bot };

class BotSession {
  public:
    // The parts must outlive the session.
    BotSession(Link& link, Chat& chat, Verdict& verdict, Services& services);
    BotSession(const BotSession&) = delete;
    BotSession& operator=(const BotSession&) = delete;

    // Creates the listening socket on `port`, finds the local address and
    // watches for bots; false after a failure, which has been shown. On port 0
    // the system chooses the port, and the first line logged names it.
    bool openListener(int port = kPort);

    // Starts a script at once; one that cannot start is a script error, and
    // a box says `failure`.
    void startScript(const std::string& script, const char* failure);

    // Ends the bot connection and closes the console; the log says why, and
    // so does every check that fails with it.
    void disconnect(std::string_view reason, Hangup how = Hangup::Close,
                    EndedBy by = EndedBy::Server);

    // When the login alarm rings: a connection that has not logged in in its
    // time is closed, for it would keep every other bot out.
    void endUnloggedConnection();

    // Takes what the bot's socket holds, edits and echoes it, checks the
    // selector byte and hands every complete line to handleLine(). 1 while the
    // connection goes on, 0 when this call ended it or a line handler
    // returned 0.
    int receive(Socket s, ReceiveBuffer& buf, int& received);

    // The login state machine: takes one complete line of the bot (a
    // writable, terminated text without its line end) as name, password or
    // chat input.
    int handleLine(char* line);

  private:
    void accept();
    void connected();
    void greet();
    void onReadable();
    void logReadiness();
    void logLocalAddress();
    // The flood limit, the network's faults and the seed the run has.
    SettingsRecord runSettings() const;
    // A bot on this host is shown with the host's own address.
    uint32_t shownAddress(uint32_t netOrderAddr) const;

    int acceptSelector(ReceiveBuffer& buf, int kept, int received);
    void reportClosed(int received, int error, bool full);

    // Whether a connection's end fails the scenario: the bot left (or a
    // receive failed) while it ran, and nothing awaited the close.
    bool leftUnasked(EndedBy by) const;

    void takeName(char* line);
    // Answers a login that is to be refused, and ends its connection.
    void refuseLogin();
    void takePassword(char* line);
    void watchRunFloodLimit();
    void startLoginScript();
    bool takeChat(std::string_view line);

    Link& link_;
    Chat& chat_;
    Verdict& verdict_;
    Services& services_;
};

} // namespace robotenv
