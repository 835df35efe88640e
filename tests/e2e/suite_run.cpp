/*
 * Runs "robotenv test" as a child of the test through ServerProcess, with "test" put before the
 * arguments and TMPDIR set to the test's folder. What the child prints is gathered into a
 * SuiteRun: standard output lines as they come, then its exit status and standard error. pump
 * reads lines for a set time while a test waits on something; finish then waits for the exit,
 * reads what remains and takes the error output last. BackgroundProcess spawns another program
 * with its output sent to /dev/null, then terminates and reaps it when destroyed.
 */
#include "e2e/suite_run.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace robotenv::e2e {

namespace {

// The runner is chosen by "test" only as the first argument.
std::vector<std::string> TestArgs(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"test"};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace

std::string SuiteRun::text() const {
    std::string all;
    for (const std::string& line : out)
        all += line + "\n";
    return all + errors;
}

SuiteProcess::SuiteProcess(const std::vector<std::string>& args, const std::filesystem::path& dir)
    : process_(TestArgs(args), dir.string(), true, {"TMPDIR=" + dir.string()}) {}

void SuiteProcess::pump(Ms duration) {
    for (auto end = std::chrono::steady_clock::now() + duration;
         std::chrono::steady_clock::now() < end;) {
        // Each read waits at most 20 ms, so the deadline is checked often.
        if (auto line = process_.readLine(Ms{20}))
            run_.out.push_back(std::move(*line));
    }
}

SuiteRun SuiteProcess::finish(Ms limit) {
    // Lines are taken on every round, not only at the end, so the child is never held up by output
    // left unread; the loop ends on an exit status or at the limit.
    for (auto end = std::chrono::steady_clock::now() + limit;
         !run_.status && std::chrono::steady_clock::now() < end;) {
        for (std::string& line : process_.takeLines())
            run_.out.push_back(std::move(line));
        run_.status = process_.waitExit(Ms{20});
    }
    // Once it has ended, lines still buffered are read until none comes for 200 ms.
    while (auto line = process_.readLine(Ms{200}))
        run_.out.push_back(std::move(*line));
    run_.errors = process_.errorOutput({}, Ms{0});
    return run_;
}

SuiteRun RunSuiteCommand(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    return SuiteProcess(args, dir).finish();
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv,
                                     const std::filesystem::path& dir) {
    std::vector<std::string> words = argv;
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&files, dir.c_str());
    // A failed spawn leaves pid_ at -1, so started() is false and the destructor signals nothing.
    if (posix_spawnp(&pid_, pointers[0], &files, nullptr, pointers.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&files);
}

BackgroundProcess::~BackgroundProcess() {
    // Blocks in waitpid until the child has ended, so no zombie is left.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

} // namespace robotenv::e2e
