// Examples taken from the documentation and played against the headless
// server, so that what the documents show cannot drift from what the program
// does.
//
// An example is a fenced block right after a line
//   <!-- check: KIND ARGUMENTS -->
// KIND is one of:
//   file NAME       the block is a file that the other examples may use
//   scene ARGS      a bot is logged in as "mybot" first, then the block plays
//   session ARGS    the block plays from the bot's connection on, its texts
//                   written with \r, \n, \\ and \xHH and sent or expected as
//                   they stand
//   transcript ARGS the block is what --transcript writes ("SECONDS < BYTES"
//                   for the bot's sends, "SECONDS > BYTES" for the server's):
//                   the bot sends and expects the bytes, and at its close the
//                   file that ARGS name after --transcript must hold the same
//                   lines, whatever the seconds
//   command         "$ robotenv ARGS" lines, each followed by its output;
//                   "$ echo $?" is followed by the exit status
// ARGS go to the server after --headless and --port. Markers of other kinds
// ("table-...", "options") stand before tables, not blocks; the tests that
// read those tables find them by themselves.
//
// A line of a scene or session is a role in its first 12 columns and a text:
//   operator    a line on the server's standard input
//   bot sends   a line from the bot (CR LF appended, in a scene)
//   bot gets    a line the bot receives next (CR LF appended, in a scene)
//   bot closes  the bot closes its connection
//   log         the next event log line (a passed check's "after N ms" is
//               compared without its number)
//   stderr      the next line on standard error
//   exit        the server ends with this exit status
// After the last line nothing more may arrive.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace robotenv::e2e {

struct DocExample {
    std::string kind;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    // Where it stands: the file, the line of its marker and a readable name
    // made of the heading above it.
    std::string file;
    int line = 0;
    std::string name;
};

// Where the example stands, for test output.
void PrintTo(const DocExample& example, std::ostream* os);

std::vector<DocExample> ReadDocExamples(const std::filesystem::path& file);

// Writes the "file" examples into `dir`.
void WriteExampleFiles(const std::vector<DocExample>& examples, const std::filesystem::path& dir);

// Plays a scene, session or command example with `dir` as the server's
// working directory; failures are reported through GoogleTest.
void PlayExample(const DocExample& example, const std::filesystem::path& dir);

// Every line the bot gets in the scenes and sessions, without line ends.
std::vector<std::string> LinesTheBotGets(const std::vector<DocExample>& examples);

std::string Unescape(const std::string& text);

} // namespace robotenv::e2e
