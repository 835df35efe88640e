// JUnit reports as a real consumer reads them: junitparser (Debian's
// python3-junitparser), after xmllint has found them well formed.
#pragma once

#include <string>

namespace robotenv::e2e {

// Runs the Python `script` on `file` with the system's Python, which
// junitparser is installed for; its output. The report's well-formedness and
// the script's success are test expectations.
std::string ReadWithJunitparser(const std::string& file, const std::string& script);

} // namespace robotenv::e2e
