// What a running script reaches. A script plays the operator and the
// simulated users, moves and drops the bot, starts other scripts and makes the
// scenario's checks, so it reaches the chat, the bot's link and session, the
// verdict and the services; each command takes what it needs of them.
#pragma once

namespace robotenv {

class BotSession;
class Chat;
struct Link;
struct Services;
struct Verdict;

struct ScriptScope {
    Chat& chat;
    Link& link;
    BotSession& session;
    Verdict& verdict;
    Services& services;
    // The lines are read for their faults with no bot ever (as --check does):
    // a line that sends to the bot runs all the same, to show its own faults.
    bool rehearsal = false;
};

} // namespace robotenv
