#include "commands/script/script_check.h"

#include "commands/script/interpreter.h"
#include "commands/script/line_assembly.h"
#include "commands/script/script_commands.h"
#include "commands/script/script_file.h"
#include "commands/script/unrun_line.h"
#include "core/format.h"
#include "session/bot_session.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/roster.h"
#include "session/services.h"
#include "session/verdict.h"

#include <algorithm>
#include <deque>
#include <set>

namespace robotenv {

namespace {

// A script to check, the line that named it (none for a file given), and the
// file given that reaches it.
struct Pending {
    std::string name;
    std::string namedIn;
    int namedOnLine = 0;
    std::size_t given = 0;
};

// Scripts that "/r" and "/ex" lines start are noted instead of run.
class NotingStarter : public ScriptStarter {
  public:
    bool start(const std::string& fileName, int /*delaySeconds*/) override {
        started.push_back(fileName);
        return true;
    }
    // Nothing runs: nothing to end.
    void endAll() override {}
    int running() const override { return 0; }
    void stopRunning() override {}
    std::vector<std::string> started;
};

// Letters to change, add, drop or swap to turn one word into the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && LowerAscii(a[i - 1]) == LowerAscii(b[j - 2]) &&
                LowerAscii(a[i - 2]) == LowerAscii(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string UnknownCommand(std::string_view word) {
    std::string text = "unknown command \"/" + std::string(word) + "\"";
    const std::vector<std::string> close = CloseCommands(word);
    for (std::size_t i = 0; i < close.size(); ++i)
        text += (i == 0 ? " (did you mean /" : " or /") + close[i];
    return close.empty() ? text : text + "?)";
}

class FileChecker {
  public:
    FileChecker(ScriptReview& review, std::deque<Pending>& pending, const std::string& directory)
        : findings_(review.findings), reached_(review.reached), starts_(review.starts),
          pending_(pending),
          directory_(directory) {
        services_.scripts = &starter_;
        chat_.setBotName("bot");
        chat_.setUserCount(1);
        Channel(chat_, link_, kFirstChannel);
    }

    void check(const Pending& script) {
        given_ = script.given;
        std::string text;
        std::string message;
        if (!ReadScript(script.name, text, message, directory_)) {
            findings_.push_back(script.namedIn.empty()
                                    ? ScriptFinding{script.name, 0, message}
                                    : ScriptFinding{script.namedIn, script.namedOnLine, message});
            return;
        }
        const LineAssembler::Lookup lookup = [this](ScriptVariable v) {
            return VariableValue(chat_, v);
        };
        LineAssembler assembler(text);
        std::string line;
        int quitLine = 0;
        while (assembler.next(line, lookup)) {
            const int number = assembler.lineNumber();
            if (quitLine > 0) {
                // Comments after the end are notes; anything else was meant to run.
                if (line[0] == '/' || (line[0] >= '0' && line[0] <= '9')) {
                    warn(script.name, number,
                         FormatN(kMaxLogLine,
                                 "never runs, nor do the lines after it: the scenario ends at "
                                 "the /quit on line %d",
                                 quitLine));
                    return;
                }
                continue;
            }
            if (assembler.cut())
                report(script.name, number, "cut to 256 characters");
            warnOfKeptEscapes(script.name, number, assembler.keptEscapes());
            if (!run(script.name, number, line, assembler.strayDollar()))
                quitLine = IsQuit(line) ? number : -1;
            quits_ = quits_ || quitLine > 0;
            if (quitLine < 0)
                return;
        }
    }

    bool madeCheck() const { return verdict_.checks.count() > 0; }
    // Whether a "/quit" of the file runs, which ends a scenario.
    bool quits() const { return quits_; }

  private:
    static bool IsQuit(const std::string& line) {
        const ScriptCommand* command = LookUpScriptCommand(std::string_view(line).substr(1));
        return line[0] == '/' && command != nullptr && command->keyword == "quit";
    }

    // A pattern's backslash before a letter, a digit or a character that
    // means something in a pattern changes what it matches; one written for
    // the backslash to be dropped (as other lines drop it) meant the other.
    void warnOfKeptEscapes(const std::string& name, int number, const std::string& kept) {
        std::string shown;
        for (const char c : kept) {
            const bool changesMeaning = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                        (c >= '0' && c <= '9') ||
                                        std::string_view(".^|?*+()[]{}-").find(c) !=
                                            std::string_view::npos;
            if (changesMeaning && shown.find(std::string("\\") + c) == std::string::npos)
                shown += std::string(shown.empty() ? "\"\\" : ", \"\\") + c + "\"";
        }
        if (!shown.empty())
            warn(name, number,
                 shown + " reach" + (shown.find(',') == std::string::npos ? "es" : "") +
                     " the pattern as written, backslash and all: in a pattern only \\\\ "
                     "and \\$ are the script's escapes");
    }

    // Lines that run but do not do what they seem to.
    void lookAtLine(const std::string& name, int number, const std::string& line,
                    bool beganCheck) {
        const std::string_view rest = std::string_view(line).substr(1);
        const ScriptCommand* command = line[0] == '/' ? LookUpScriptCommand(rest) : nullptr;
        if (command != nullptr && command->keyword == "s") {
            const std::size_t space = line.find(' ');
            const std::string_view args =
                space == std::string::npos ? std::string_view() : rest.substr(space);
            const std::size_t at = args.find_first_not_of(' ');
            const char first = at == std::string_view::npos ? '\0' : args[at];
            if (first == '-')
                warn(name, number, "a negative pause is no pause");
            else if ((first < '0' || first > '9') && first != '+')
                warn(name, number, "a pause without a number of milliseconds is no pause");
        }
        if (!beganCheck)
            return;
        const Check* check = &verdict_.checks.kept().back();
        const CheckKindRow& row = RowOf(check->kind);
        // A lasting check takes no time: it ends with its script or connection.
        if (check->timeoutMs != 0 || row.lasting)
            return;
        if (row.silence)
            warn(name, number, "a refute of 0 ms always passes");
        else if (row.awaits == CheckAwaits::BotLine)
            warn(name, number, "a check of 0 ms looks only at what the bot said before it");
        else
            warn(name, number, "a check of 0 ms passes only on what came before it");
    }

    // False when the script ends with the line, as "/ex" and "/quit" end it.
    bool run(const std::string& name, int number, std::string& line, bool strayDollar) {
        if (line[0] == '/' && LookUpScriptCommand(std::string_view(line).substr(1)) == nullptr) {
            const std::string_view rest = std::string_view(line).substr(1);
            report(name, number, UnknownCommand(rest.substr(0, rest.find(' '))));
            return true;
        }
        if (line[0] != '/' && (line[0] < '0' || line[0] > '9')) {
            if (const std::string why = WhyNotRun(line); !why.empty())
                warn(name, number, "does not run: " + why);
            return true;
        }
        const int errorsBefore = verdict_.scriptErrors.count();
        const int checksBefore = verdict_.checks.count();
        starter_.started.clear();
        ScriptLinePause pause;
        const std::string original = line;
        const int result =
            ExecuteScriptLine(scope_, name.c_str(), number, line.data(), pause, 0, strayDollar);
        const auto& kept = verdict_.scriptErrors.kept();
        const auto added = std::min<std::size_t>(
            static_cast<std::size_t>(verdict_.scriptErrors.count() - errorsBefore), kept.size());
        for (auto it = kept.end() - static_cast<std::ptrdiff_t>(added); it != kept.end(); ++it)
            if (it->fault == ScriptFault::Line)
                report(name, number, it->text);
        lookAtLine(name, number, original, verdict_.checks.count() > checksBefore);
        for (const std::string& started : starter_.started) {
            pending_.push_back({started, name, number, given_});
            reached_.insert(started);
            starts_.insert({name, started});
        }
        return result != 0;
    }

    void warn(const std::string& name, int number, const std::string& text) {
        findings_.push_back({name, number, text, true});
    }

    void report(const std::string& name, int number, const std::string& text) {
        findings_.push_back({name, number, text});
    }

    std::vector<ScriptFinding>& findings_;
    std::set<std::string>& reached_;
    std::set<std::pair<std::string, std::string>>& starts_;
    std::deque<Pending>& pending_;
    const std::string& directory_;
    std::size_t given_ = 0;
    bool quits_ = false;
    NotingStarter starter_;
    // A server of its own that nobody sees, with no socket layer.
    Chat chat_;
    Link link_;
    Verdict verdict_;
    Services services_;
    BotSession session_{link_, chat_, verdict_, services_};
    ScriptScope scope_{chat_, link_, session_, verdict_, services_, true};
};

} // namespace

std::vector<std::string> CloseCommands(std::string_view word) {
    std::vector<std::string> close;
    if (word.empty())
        return close;
    for (const ScriptCommand& row : ScriptCommands()) {
        // An abbreviation shorter than every keyword it begins ("/ch").
        const bool cutShort =
            word.size() < row.keyword.size() && StartsWithNoCase(row.keyword, word);
        // A whole word misspelt, or glued to what follows it ("/await2000").
        // A short word is close to every other short word within two
        // letters: half its length is as far as a slip goes.
        const std::size_t slip = std::min<std::size_t>(2, row.keyword.size() / 2);
        const bool misspelt = row.wholeWord && (StartsWithNoCase(word, row.keyword) ||
                                                EditDistance(word, row.keyword) <= slip);
        if (cutShort || misspelt)
            close.emplace_back(row.keyword);
    }
    return close;
}

std::string ScriptFinding::text() const {
    const std::string said = warning ? "warning: " + message : message;
    if (line == 0)
        return file + ": " + said;
    return FormatN(kMaxLogLine, "%s:%d: %s", file.c_str(), line, said.c_str());
}

ScriptReview ReviewScriptFiles(const std::vector<std::string>& files,
                               const std::string& directory) {
    ScriptReview review;
    std::vector<ScriptFinding>& findings = review.findings;
    std::deque<Pending> pending;
    for (std::size_t k = 0; k < files.size(); ++k)
        pending.push_back({files[k], {}, 0, k});
    std::set<std::string> checked;
    std::vector<bool> madeCheck(files.size(), false);
    std::vector<bool> quits(files.size(), false);
    std::vector<bool> readable(files.size(), true);
    while (!pending.empty()) {
        const Pending script = std::move(pending.front());
        pending.pop_front();
        if (!checked.insert(script.name).second)
            continue;
        // Each file on a server of its own, as if it ran first.
        FileChecker checker(review, pending, directory);
        const std::size_t before = findings.size();
        checker.check(script);
        madeCheck[script.given] = madeCheck[script.given] || checker.madeCheck();
        quits[script.given] = quits[script.given] || checker.quits();
        if (script.namedIn.empty() && findings.size() > before && findings[before].line == 0)
            readable[script.given] = false;
    }
    // A scenario that makes no check passes nothing: its verdict fails. One
    // that never reaches a "/quit" runs until its deadline ends it, failed.
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (!madeCheck[k] && readable[k])
            findings.push_back({files[k], 0, "makes no check, so it fails as a scenario", true, true});
        if (!quits[k] && readable[k])
            findings.push_back(
                {files[k], 0, "has no /quit, so as a scenario it runs until its deadline and fails",
                 true});
    }
    return review;
}

} // namespace robotenv
