// Writing a text into a script line so that the line assembly gives it back
// byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace robotenv {

// A backslash goes before each backslash and dollar sign (which would start
// an escape or a variable), before a CR and an LF (which the assembly drops or
// ends the line at), and before a blank or tab at the very end, so that an
// editor that trims the ends of lines cannot shorten the text. A number sign
// needs none: it makes a comment only at the start of a line. The language
// has no way to hold a zero byte, which ends a script's text: the text must
// hold none.
std::string EscapeScriptText(std::string_view text);

} // namespace robotenv
