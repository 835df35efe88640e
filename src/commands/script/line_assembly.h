// Turns a script's text into the lines its interpreter executes: CR dropped,
// backslash escapes, variables after a dollar sign, lines cut at LF.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace robotenv {

// The longest line (or piece of a longer line) handed to the interpreter.
inline constexpr std::size_t kScriptLineSize = 256;

enum class ScriptVariable { Users, Channel, BotName };

class LineAssembler {
  public:
    // The value of a variable at the moment the assembly reaches it.
    using Lookup = std::function<std::string(ScriptVariable)>;

    // The text ends at its first zero byte. A UTF-8 byte-order mark at its
    // very start is skipped, as text tools do.
    explicit LineAssembler(std::string_view text);

    // Assembles the next line into `line`. False when the text holds no
    // further line; a last line without its LF is handed out as any other.
    bool next(std::string& line, const Lookup& lookup);

    // The file's line (from 1) on which the line last handed out began.
    int lineNumber() const { return lineNumber_; }
    // Whether the line last handed out was cut at kScriptLineSize: the text
    // after it is handed out as a line of its own.
    bool cut() const { return cut_; }
    // Whether the line last handed out lost a "$" that began no variable.
    bool strayDollar() const { return strayDollar_; }
    // The characters after the backslashes that the line last handed out
    // kept: in the text of a pattern check ("/awaitre"), a backslash before a
    // character that is none of the script's own escapes (a backslash, a
    // dollar sign, a blank, a tab, a CR or an LF) belongs to the pattern:
    // "\d" reaches it as written.
    const std::string& keptEscapes() const { return keptEscapes_; }

  private:
    void appendVariable(std::string& line, const Lookup& lookup);
    void appendEscaped(std::string& line);

    std::string_view text_;
    std::size_t pos_ = 0;
    // The file's line at `pos_`, counting every LF passed, escaped ones too.
    int fileLine_ = 1;
    int lineNumber_ = 0;
    bool cut_ = false;
    bool strayDollar_ = false;
    std::string keptEscapes_;
};

} // namespace robotenv
