// The typed record of a run: one value per event that matters to a verdict,
// written one a line as JSON (JSON Lines) for whoever started the server, and
// read back by the same code. The event log is for people; tools, the reports
// and the suite's summary are drawn from these records alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace robotenv {

// The server listens.
struct ListeningRecord {
    std::string address;
    int port = 0;
};

// The flood limit and the network's faults every connection starts with, and
// the seed of the wire's random choices.
struct SettingsRecord {
    std::string flood;
    std::vector<std::string> net;
    std::uint64_t seed = 0;
};

struct ConnectionRecord {
    std::string address;
};

struct LoginRecord {
    std::string name;
};

struct ConnectionEndRecord {
    std::string reason;
};

// A check as it begins (`ended` false) and as it ends.
struct CheckRecord {
    std::uint64_t id = 0;
    // The script file; for a check an option makes (--flood), the option.
    std::string file;
    // The script file's line; 0 for a check no script line began.
    int line = 0;
    // "/await", and what it awaits: "pong"; empty for a login or a close.
    std::string command;
    std::string text;
    // How long it may wait; 0 for a check that lasts while its script runs.
    int timeoutMs = 0;
    bool ended = false;
    bool passed = false;
    // How it ended: "timed out after 300 ms"; and the whole line the log shows.
    std::string outcome;
    std::string message;
    std::int64_t tookMs = 0;
    // For a failed check, the bot's last lines of its connection, oldest first.
    std::vector<std::string> lastLines;
    // For a failed check, what the bot had sent after its last line end.
    std::string unendedText;

    // Begun by an option of the run, not by a line of a script.
    bool ofOption() const { return line == 0 && file.starts_with("--"); }
};

// A line of a script, or a script file as a whole, went wrong.
struct ErrorRecord {
    std::string file;
    int line = 0;
    std::string words;
    std::string message;
};

// The scenario's verdict, with how the scenario ended: "/quit", "the
// deadline of 60 s", "SIGTERM".
struct VerdictRecord {
    int checks = 0;
    int passed = 0;
    int failed = 0;
    int scriptErrors = 0;
    std::string endedBy;
    // Why the scenario failed beyond its checks and script errors; empty
    // when it did not.
    std::string failure;
};

// The server ends, with its exit status.
struct EndRecord {
    int status = 0;
};

using RunRecord = std::variant<ListeningRecord, SettingsRecord, ConnectionRecord, LoginRecord,
                               ConnectionEndRecord, CheckRecord, ErrorRecord,
                               VerdictRecord, EndRecord>;

// The record as one line of JSON, without its line end.
std::string RecordLine(const RunRecord& record);

// A line RecordLine wrote; none for any other text, or a record of a kind
// this program does not know.
std::optional<RunRecord> ParseRecordLine(std::string_view line);

} // namespace robotenv
