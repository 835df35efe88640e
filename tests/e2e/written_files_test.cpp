// The files the server writes, on a device that takes nothing and on a full
// disk: the run fails with one line that says which file, and what is on
// disk is whole.
#include "e2e/running.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace robotenv::e2e {
namespace {

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct WrittenFile {
    std::string name;
    std::string option;
    // What the line on standard error calls it.
    std::string what;
    // On a full disk rather than /dev/full.
    bool disk;
    // Why the line says it failed.
    std::string why;
};

void PrintTo(const WrittenFile& file, std::ostream* out) {
    *out << file.name;
}

const std::string kNoSpace = "No space left on device";
const std::string kRecordingCut = "the recording stopped at its last whole line";

const WrittenFile kWrittenFiles[] = {
    {"JUnit on /dev/full", "--junit", "JUnit report", false, kNoSpace},
    {"transcript on /dev/full", "--transcript", "transcript", false, kNoSpace},
    {"recording on /dev/full", "--record", "recording", false, kRecordingCut},
    {"JUnit on a full disk", "--junit", "JUnit report", true, kNoSpace},
    {"transcript on a full disk", "--transcript", "transcript", true, kNoSpace},
    {"recording on a full disk", "--record", "recording", true, kRecordingCut},
    {"events on /dev/full", "--events", "events", false, kNoSpace},
};

class FileNotWritten : public ::testing::TestWithParam<WrittenFile> {};

TEST_P(FileNotWritten, FailsTheRunWithOneLineAndLeavesNoPartOfALine) {
    const WrittenFile& file = GetParam();
    test::SmallDisk disk;
    if (file.disk && !disk.available())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string path = file.disk ? disk / "file" : "/dev/full";
    const std::string before = "<testsuites/>\n";
    if (file.disk && file.option == "--junit")
        std::ofstream(path) << before;
    test::ScriptDir dir;
    dir.write("s.txt", "/awaitlogin 20000\n/await 20000 done\n/quit\n");
    ServerProcess server(Args(0, {"--scenario", "s.txt", file.option, path}),
                         dir.path.string());
    const int port = server.waitForChosenPort();
    server.waitUntilListening();
    if (file.disk)
        disk.fill();
    BotClient bot;
    ASSERT_NO_FATAL_FAILURE(StartLogIn(bot, port));
    ASSERT_NE(bot.readUntil("\"Public Chat 1\"\r\n"), "");
    // More than the page a file may still have room in.
    for (int i = 0; i < 20; ++i)
        bot.send(std::string(400, 'x') + "\r\n");
    bot.send("done\r\n");
    ASSERT_TRUE(server.waitForLine("Scenario finished: 2 checks, 2 passed, 0 failed"));
    EXPECT_EQ(server.waitExit(Ms{20000}), 1);
    EXPECT_EQ(server.errorOutput(),
              "robotenv: cannot write " + file.what + " file '" + path + "': " + file.why + "\n");
    if (!file.disk)
        return;
    const std::string written = Read(path);
    if (file.option == "--junit") {
        EXPECT_EQ(written, before) << "the report before stays whole";
    } else {
        EXPECT_TRUE(written.empty() || written.ends_with("\n")) << written;
    }
    EXPECT_TRUE(file.option != "--record" || written.ends_with("\n/quit\n")) << written;
}

INSTANTIATE_TEST_SUITE_P(Server, FileNotWritten, ::testing::ValuesIn(kWrittenFiles),
                         LettersAndDigits<WrittenFile>);

} // namespace
} // namespace robotenv::e2e
