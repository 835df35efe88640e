// Checks script files without a server: each is read as the server reads it
// and its lines run against a server of its own that has no bot, and the lines
// that would fail whenever they run are reported.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace robotenv {

// What would go wrong at a line of a script (line 0: the file as a whole).
struct ScriptFinding {
    std::string file;
    int line = 0;
    std::string message;
    // The line runs, but not as it seems to; the others fail.
    bool warning = false;
    // The warning that the scenario makes no check, so that its verdict
    // fails whatever the bot does.
    bool noCheck = false;

    // "FILE:LINE: message" or "FILE: message", a warning's message after
    // "warning: ".
    std::string text() const;
};

struct ScriptReview {
    // In the order the files and lines are met.
    std::vector<ScriptFinding> findings;
    // The scripts that "/r" and "/ex" lines name, as they name them.
    std::set<std::string> reached;
    // Each script that such a line is in, and the script it names.
    std::set<std::pair<std::string, std::string>> starts;
};

// Checks the files as a server started in `directory` (the working directory
// when empty) would run them. The scripts that "/r" and "/ex" lines name are
// checked too, once each, with their names taken as that server takes them.
ScriptReview ReviewScriptFiles(const std::vector<std::string>& files,
                               const std::string& directory = {});

// The commands a command word not known is close to: misspelt or cut short.
// "quiet" gives "quit"; none for a word close to nothing.
std::vector<std::string> CloseCommands(std::string_view word);

} // namespace robotenv
