/*
 * Reads the marked examples out of a documentation file and plays each one against the program.
 * ReadDocExamples collects a kind, arguments and block lines per marker; WriteExampleFiles stores
 * the "file" examples first; PlayExample then runs a "command" example through PlayCommands, or
 * starts a headless server on a free port and drives a bot through Player, one step per line.
 * Player checks every received byte, log line and error line in order, and at the end that nothing
 * more came. LinesTheBotGets gathers the bot's expected lines, and Unescape turns the escaped
 * texts into bytes.
 */
#include "e2e/doc_examples.h"

#include "e2e/harness.h"
#include "protocol/transcript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace robotenv::e2e {

namespace {

// A step line holds its role in the first 12 columns and its text after them.
constexpr std::size_t kRoleWidth = 12;
// Time for the server to take one input before the next, which may come on
// another channel (the bot's socket or standard input) or must arrive as a
// receive of its own.
constexpr Ms kSettle{100};
// How long nothing may arrive before a stream counts as having no more.
constexpr Ms kQuiet{300};
const std::string kMarker = "<!-- check: ";

// Splits at any whitespace; a blank text gives no words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Each run of other characters becomes one underscore, none leading or trailing: "Quick start!"
// gives "Quick_start", and a heading with no letters or digits gives "top".
std::string Slug(const std::string& heading) {
    std::string slug;
    for (char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            slug += c;
        else if (!slug.empty() && slug.back() != '_')
            slug += '_';
    }
    while (!slug.empty() && slug.back() == '_')
        slug.pop_back();
    return slug.empty() ? "top" : slug;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

struct Step {
    std::string role;
    std::string text;
};

// "bot sends   /whoami" gives role "bot sends" and text "/whoami"; a line of 12 columns or fewer
// has an empty text.
Step SplitStep(const std::string& line) {
    std::string role = line.substr(0, std::min(line.size(), kRoleWidth));
    while (!role.empty() && role.back() == ' ')
        role.pop_back();
    return {role, line.size() > kRoleWidth ? line.substr(kRoleWidth) : std::string()};
}

class Player {
  public:
    // The members are built in their declared order, which this list follows: the free port first,
    // then the server on it, then its address once it listens.
    Player(const DocExample& ex, const std::filesystem::path& dir)
        : ex_(ex), dir_(dir), port_(FreePort()), server_(Arguments(ex, port_), dir.string()),
          address_(server_.waitUntilListening()) {}

    void play() {
        // An empty address means the server never came to listen.
        ASSERT_FALSE(address_.empty()) << "the server did not start";
        ASSERT_TRUE(bot_.connect(port_));
        if (ex_.kind == "scene")
            logIn();
        // A failed ASSERT inside logIn leaves only logIn, so the fatal failure is checked here.
        if (::testing::Test::HasFatalFailure())
            return;
        for (std::size_t i = 0; i < ex_.lines.size(); ++i) {
            // The block starts two lines below its marker, one line below the opening fence.
            SCOPED_TRACE(ex_.file + ":" + std::to_string(ex_.line + 2 + static_cast<int>(i)) +
                         ": " + ex_.lines[i]);
            if (!step(transcript() ? TranscriptStep(ex_.lines[i]) : SplitStep(ex_.lines[i])))
                return;
        }
        if (exited_)
            return;
        // A closed bot can read nothing more.
        if (!botClosed_) {
            EXPECT_EQ(EscapeBytes(bot_.readFor(kQuiet)), "") << "the bot got more";
        }
        // A transcript's file is checked only after the bot has closed; the event log is not
        // checked in that case.
        if (transcript()) {
            bot_.close();
            expectTranscriptFile();
        } else {
            EXPECT_EQ(server_.readLine(kQuiet), std::nullopt) << "the event log has more";
        }
        // errSeen_ is where the lines checked by stderr steps end, so only what comes after them
        // counts.
        EXPECT_EQ(server_.errorOutput().substr(errSeen_), "") << "standard error has more";
    }

  private:
    static std::vector<std::string> Arguments(const DocExample& ex, int port) {
        std::vector<std::string> args = {"--headless", "--port", std::to_string(port)};
        args.insert(args.end(), ex.args.begin(), ex.args.end());
        return args;
    }

    bool transcript() const { return ex_.kind == "transcript"; }
    // Session and transcript texts are escaped bytes sent or expected as they stand, with no CR LF
    // added.
    bool raw() const { return ex_.kind == "session" || transcript(); }

    // A transcript line, "SECONDS < BYTES" or "SECONDS > BYTES", as a step;
    // "SECONDS # TEXT", where a fault of the wire begins or ends, is none.
    static Step TranscriptStep(const std::string& line) {
        // "12.5 < hi" has its space at 4 and '<' at 5, so the text starts at 7: "hi". Any other
        // mark is taken as a line the bot gets.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || line.size() < space + 3)
            return {"not a transcript line", line};
        if (line[space + 1] == '#')
            return {"wire mark", line.substr(space + 3)};
        return {line[space + 1] == '<' ? "bot sends" : "bot gets", line.substr(space + 3)};
    }

    // How long a check took, and how early a flood came, differ from run to run.
    static std::string WithoutElapsed(const std::string& line) {
        // "-- got \"pong\" after 37 ms" becomes "-- got \"pong\" after N ms"; both sides are
        // rewritten the same way before they are compared.
        static const std::regex elapsed(
            R"((-- (got ".*" after|the connection ended after|no line too early in|".*" came) )\d+ ms)");
        return std::regex_replace(line, elapsed, "$1N ms");
    }

    // The seconds of a transcript line differ from run to run.
    static std::string WithoutTime(const std::string& line) {
        // Keeps the text from the first space on; a line with no space gives an empty string.
        return line.substr(std::min(line.size(), line.find(' ')));
    }

    // The file that --transcript names holds the lines of the example.
    void expectTranscriptFile() {
        const auto name = std::find(ex_.args.begin(), ex_.args.end(), "--transcript");
        ASSERT_TRUE(name != ex_.args.end() && name + 1 != ex_.args.end())
            << "a transcript example names its file with --transcript";
        std::vector<std::string> expected;
        for (const std::string& line : ex_.lines)
            expected.push_back(WithoutTime(local(line)));
        std::vector<std::string> written;
        // The file is read again every kSettle until it has at least the expected number of lines
        // or kWait has passed; the last read is compared either way.
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        do {
            written.clear();
            std::ifstream in(dir_ / *(name + 1));
            for (std::string line; std::getline(in, line);)
                written.push_back(WithoutTime(line));
            if (written.size() >= expected.size())
                break;
            std::this_thread::sleep_for(kSettle);
        } while (std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(written, expected);
    }

    // The documents show a bot on this host as 127.0.0.1; the server shows
    // whatever address this host has.
    std::string local(std::string text) const {
        ReplaceAll(text, "127.0.0.1", address_);
        return text;
    }

    void logIn() {
        // Each reply is awaited before the next send, and the pause lets the username arrive as a
        // receive of its own.
        bot_.readUntil("]");
        bot_.send("\x03\x04");
        std::this_thread::sleep_for(kSettle);
        bot_.readUntil("Username:");
        bot_.send("mybot\r\n");
        bot_.readUntil("Password:");
        bot_.send("secret\r\n");
        const std::string joined = "\r\n2010 NAME mybot\r\n1007 CHANNEL \"Public Chat 1\"\r\n";
        // Exactly these bytes must come next, the channel line included.
        ASSERT_EQ(bot_.readBytes(joined.size()), joined);
        ASSERT_TRUE(server_.waitForLine("mybot joined channel: Public Chat 1"));
    }

    // False when the example cannot go on.
    bool step(const Step& s) {
        const std::string bytes = raw() ? Unescape(s.text) : s.text + "\r\n";
        if (s.role == "bot sends") {
            bot_.send(bytes);
            std::this_thread::sleep_for(kSettle);
        } else if (s.role == "bot gets") {
            // Exactly as many bytes as expected are read; escaping makes control bytes visible in
            // a failure.
            const std::string expected = local(bytes);
            const std::string got = bot_.readBytes(expected.size());
            EXPECT_EQ(EscapeBytes(got), EscapeBytes(expected));
            // After a mismatch the later reads would be out of step, so the example stops.
            return got == expected;
        } else if (s.role == "wire mark") {
            // Only the file shows it.
        } else if (s.role == "bot closes") {
            bot_.close();
            botClosed_ = true;
        } else if (s.role == "operator") {
            server_.writeInput(s.text + "\n");
            std::this_thread::sleep_for(kSettle);
        } else if (s.role == "log") {
            // A missing line is shown as "<no line>" and stops the example.
            const auto line = server_.readLine();
            EXPECT_EQ(WithoutElapsed(line.value_or("<no line>")), WithoutElapsed(local(s.text)));
            return line.has_value();
        } else if (s.role == "stderr") {
            return expectError(local(s.text));
        } else if (s.role == "exit") {
            exited_ = true;
            // The example ends here, and play() makes no further checks.
            EXPECT_EQ(server_.waitExit(), std::stoi(s.text));
            return false;
        } else {
            ADD_FAILURE() << "unknown role '" << s.role << "'";
            // An unknown role stops the example rather than skip a line.
            return false;
        }
        return true;
    }

    bool expectError(const std::string& expected) {
        // The line is the text from errSeen_ up to the next line feed; moving errSeen_ past it
        // makes each stderr step read a new line.
        const std::string all = server_.errorOutput(expected + "\n");
        const std::size_t lf = all.find('\n', errSeen_);
        if (lf == std::string::npos) {
            ADD_FAILURE() << "no further line on standard error; expected " << expected;
            return false;
        }
        EXPECT_EQ(all.substr(errSeen_, lf - errSeen_), expected);
        errSeen_ = lf + 1;
        return true;
    }

    const DocExample& ex_;
    std::filesystem::path dir_;
    int port_;
    ServerProcess server_;
    std::string address_;
    BotClient bot_;
    std::size_t errSeen_ = 0;
    bool botClosed_ = false;
    bool exited_ = false;
};

// "$ robotenv ARGS" runs the program and compares what it prints on both
// streams; "$ echo $?" compares its exit status.
void PlayCommands(const DocExample& ex, const std::filesystem::path& dir) {
    // Output lines gather until the next prompt or the end and are then compared with what the
    // last command printed.
    const std::string prompt = "$ robotenv";
    std::optional<int> status;
    std::vector<std::string> output;
    std::string shown;
    // The text shown is compared with the gathered lines, each ending in LF; for two lines "a" and
    // "b" that is "a\nb\n".
    auto compare = [&] {
        std::string expected;
        for (const std::string& line : output)
            expected += line + "\n";
        EXPECT_EQ(shown, expected);
        output.clear();
    };
    for (std::size_t i = 0; i < ex.lines.size(); ++i) {
        const std::string& line = ex.lines[i];
        SCOPED_TRACE(ex.file + ":" + std::to_string(ex.line + 2 + static_cast<int>(i)));
        if (line.rfind(prompt, 0) == 0) {
            compare();
            // The words after the prompt are the program's arguments; its standard output comes
            // first in `shown`, then all of standard error.
            ServerProcess program(Words(line.substr(prompt.size())), dir.string());
            status = program.waitExit();
            shown.clear();
            while (auto out = program.readLine())
                shown += *out + "\n";
            shown += program.errorOutput();
        } else if (line == "$ echo $?") {
            compare();
            // Without a command run before it, the status shows as "(no exit status)".
            shown = status ? std::to_string(*status) + "\n" : "(no exit status)\n";
        } else {
            output.push_back(line);
        }
    }
    compare();
}

} // namespace

// GoogleTest prints a parameter through this, so a failing example is named by its file and marker
// line.
void PrintTo(const DocExample& example, std::ostream* os) {
    *os << example.file << ":" << example.line;
}

std::vector<DocExample> ReadDocExamples(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<DocExample> examples;
    std::string heading;
    int sameHeading = 0;
    std::string line;
    bool inBlock = false;
    // `number` is the line just read, counting from 1, and is kept in step by the block loop
    // below.
    for (int number = 1; std::getline(in, line); ++number) {
        // Blocks without a marker are only passed over: a "#" in them is no heading.
        if (line.rfind("```", 0) == 0)
            inBlock = !inBlock;
        if (inBlock)
            continue;
        // "## Quick start" gives the heading "Quick start", and the count of examples under it
        // starts again.
        if (line.rfind("#", 0) == 0 && line.find("# ") != std::string::npos) {
            heading = line.substr(line.find("# ") + 2);
            sameHeading = 0;
            continue;
        }
        if (line.rfind(kMarker, 0) != 0)
            continue;
        DocExample ex;
        std::vector<std::string> words = Words(line.substr(kMarker.size()));
        // The closing "-->" is dropped only when it stands as a word of its own.
        if (!words.empty() && words.back() == "-->")
            words.pop_back();
        if (words.empty())
            continue;
        ex.kind = words.front();
        // These mark tables that the tests read for themselves.
        if (ex.kind.rfind("table-", 0) == 0 || ex.kind == "options")
            continue;
        ex.args.assign(words.begin() + 1, words.end());
        ex.file = file.filename().string();
        ex.line = number;
        // The second scene under "Quick start" is named "scene_Quick_start_2".
        ex.name = Slug(ex.kind) + "_" + Slug(heading) + "_" + std::to_string(++sameHeading);
        std::string fence;
        // A marker without a block is kept under a kind no player knows, so PlayExample reports it
        // as a failure.
        if (!std::getline(in, fence) || fence.rfind("```", 0) != 0) {
            ex.kind = "no block after the marker";
            examples.push_back(ex);
            continue;
        }
        // Counts the opening fence.
        ++number;
        // An unclosed block takes the rest of the file.
        while (std::getline(in, line)) {
            ++number;
            if (line.rfind("```", 0) == 0)
                break;
            ex.lines.push_back(line);
        }
        examples.push_back(ex);
    }
    return examples;
}

void WriteExampleFiles(const std::vector<DocExample>& examples, const std::filesystem::path& dir) {
    for (const DocExample& ex : examples) {
        // Only a "file" marker with exactly one name writes a file.
        if (ex.kind != "file" || ex.args.size() != 1)
            continue;
        // Binary mode keeps each '\n' as written; every line, the last one too, ends with one.
        std::ofstream out(dir / ex.args[0], std::ios::binary);
        for (const std::string& line : ex.lines)
            out << line << '\n';
    }
}

void PlayExample(const DocExample& example, const std::filesystem::path& dir) {
    if (example.kind == "command") {
        PlayCommands(example, dir);
    } else if (example.kind == "scene" || example.kind == "session" ||
               example.kind == "transcript") {
        Player(example, dir).play();
    } else if (example.kind != "file") {
        ADD_FAILURE() << example.file << ":" << example.line << ": unknown example kind '"
                      << example.kind << "'";
    }
}

std::vector<std::string> LinesTheBotGets(const std::vector<DocExample>& examples) {
    std::vector<std::string> lines;
    for (const DocExample& ex : examples) {
        // Transcript lines are left out, since their step lines are not split by columns.
        if (ex.kind != "scene" && ex.kind != "session")
            continue;
        std::string received;
        for (const std::string& line : ex.lines) {
            Step s = SplitStep(line);
            if (s.role == "bot gets")
                received += ex.kind == "session" ? Unescape(s.text) : s.text + "\r\n";
        }
        // The bytes are split at CR LF, and bytes after the last CR LF are dropped.
        std::size_t start = 0;
        for (std::size_t end; (end = received.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(received.substr(start, end - start));
    }
    return lines;
}

std::string Unescape(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        char c = text[++i];
        if (c == 'r') {
            bytes += '\r';
        } else if (c == 'n') {
            bytes += '\n';
        } else if (c == 'x' && i + 2 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            // Any other escaped character stands for itself, so "\\" gives one backslash.
            bytes += c;
        }
    }
    return bytes;
}

} // namespace robotenv::e2e
