/*
 * Checks a report with xmllint, then runs a Python script on it, both through the shell; failures
 * are recorded as gtest expectations, so the test goes on.
 */
#include "e2e/junit_consumer.h"

#include "commands/script/script_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sys/wait.h>
#include <utility>

namespace robotenv::e2e {

namespace {

// Runs a shell command; its standard output and exit status.
std::pair<std::string, int> Shell(const std::string& command) {
    // pclose is the deleter; release hands the pipe over so the exit status can be read without
    // closing it twice. The status is -1 when the command did not exit normally.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
        out.append(buf.data(), n);
    const int status = ::pclose(pipe.release());
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

std::string ReadWithJunitparser(const std::string& file, const std::string& script) {
    // Paths go in single quotes for the shell; 2>&1 puts xmllint's messages into `syntax`, which
    // must be empty.
    const auto [syntax, wellFormed] = Shell("xmllint --noout '" + file + "' 2>&1");
    EXPECT_EQ(wellFormed, 0) << syntax;
    EXPECT_EQ(syntax, "");
    test::ScriptDir dir;
    const std::string reader = dir.write("read_report.py", script);
    const auto [out, status] = Shell("/usr/bin/python3 '" + reader + "' '" + file + "' 2>&1");
    EXPECT_EQ(status, 0) << out << "(scripts/deps.sh installs python3-junitparser)";
    return out;
}

} // namespace robotenv::e2e
