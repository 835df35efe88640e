// "robotenv test" as a child process of the test, and the other programs a
// test runs beside the server.
#pragma once

#include "e2e/harness.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace robotenv::e2e {

struct SuiteRun {
    std::vector<std::string> out;
    std::string errors;
    std::optional<int> status;
    // Everything it printed, for a failure's message.
    std::string text() const;
};

// "robotenv test ARGS" in `dir`, in a process group of its own that its pid
// names, with `dir` as its temporary folder, which goes with the test. Its
// output is taken as it comes, so that it never waits for it.
class SuiteProcess {
  public:
    SuiteProcess(const std::vector<std::string>& args, const std::filesystem::path& dir);
    // Takes its output for `duration`.
    void pump(Ms duration);
    void signal(int sig) { process_.signal(sig); }
    pid_t pid() const { return process_.pid(); }
    // Until it ends, within `limit`.
    SuiteRun finish(Ms limit = Ms{240000});
    const SuiteRun& run() const { return run_; }

  private:
    ServerProcess process_;
    SuiteRun run_;
};

SuiteRun RunSuiteCommand(const std::vector<std::string>& args, const std::filesystem::path& dir);

// A program the test runs beside the server, its output dropped; ended when
// the test is done with it.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& dir = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;
    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

} // namespace robotenv::e2e
