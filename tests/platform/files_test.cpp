#include "platform/files.h"
#include "platform/record_output.h"

#include "commands/script/script_dir.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace robotenv {
namespace {

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// At every moment the file holds the lines so far and the closing line.
TEST(LineFile, EndsWithItsClosingLineAfterEveryLine) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("robotenv-line-file-" + std::to_string(::getpid()));
    std::ofstream(path) << "what the file held before\n";
    std::string error;
    std::unique_ptr<LineFile> file = CreateLineFile(path.string(), error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_EQ(Read(path), "");
    ASSERT_TRUE(file->writeLine("one", "/quit"));
    EXPECT_EQ(Read(path), "one\n/quit\n");
    ASSERT_TRUE(file->writeLine("two $ \\", "/q"));
    EXPECT_EQ(Read(path), "one\ntwo $ \\\n/q\n");
    file.reset();
    EXPECT_EQ(Read(path), "one\ntwo $ \\\n/q\n");
    std::filesystem::remove(path);

    EXPECT_EQ(CreateLineFile((path / "no" / "such").string(), error), nullptr);
    EXPECT_EQ(error, "No such file or directory");
}

// The names in a folder, the hidden ones too: a temporary file left behind
// shows here.
std::string Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& name : names)
        all += name + " ";
    return all;
}

TEST(WholeFile, ReplacesTheFileKeepingItsPermissionsAndItsLink) {
    test::ScriptDir dir;
    std::string error;
    ASSERT_TRUE(CanWriteWholeFile(dir / "new.xml", error)) << error;
    EXPECT_EQ(Names(dir.path), "") << "the check leaves no file behind";
    ASSERT_TRUE(WriteWholeFile(dir / "new.xml", "<a/>", error)) << error;
    EXPECT_EQ(Read(dir / "new.xml"), "<a/>");

    dir.write("old.xml", "what it held before, longer than what replaces it");
    ::chmod((dir / "old.xml").c_str(), 0640);
    std::filesystem::create_symlink("old.xml", dir.path / "link.xml");
    ASSERT_TRUE(WriteWholeFile(dir / "link.xml", "<b/>", error)) << error;
    EXPECT_EQ(Read(dir / "old.xml"), "<b/>");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path / "link.xml"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "old.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(dir.path), "link.xml new.xml old.xml ");
}

TEST(WholeFile, WhatCannotBeWrittenSaysWhyAndLeavesWhatWasThere) {
    test::ScriptDir dir;
    std::filesystem::create_directory(dir.path / "folder");
    struct Case {
        std::string path;
        std::string canWrite;
        std::string write;
    };
    const Case cases[] = {
        // A device is written in place; this one takes nothing.
        {"/dev/full", "", "No space left on device"},
        {dir / "no/such/file", "No such file or directory", "No such file or directory"},
        {dir / "folder", "Is a directory", "Is a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CanWriteWholeFile(c.path, error), c.canWrite.empty()) << c.path;
        EXPECT_EQ(error, c.canWrite) << c.path;
        error.clear();
        EXPECT_FALSE(WriteWholeFile(c.path, "<report/>", error)) << c.path;
        EXPECT_EQ(error, c.write) << c.path;
    }
    EXPECT_EQ(Names(dir.path), "folder ");
    EXPECT_EQ(Names(dir.path / "folder"), "");
}

TEST(WholeFile, OnAFullDiskTheOldFileStaysWhole) {
    test::SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string old = "<old report/>\n";
    std::ofstream(disk / "report.xml") << old;
    disk.fill();
    std::string error;
    EXPECT_TRUE(CanWriteWholeFile(disk / "report.xml", error)) << "an empty file still fits";
    EXPECT_FALSE(WriteWholeFile(disk / "report.xml", std::string(64 * 1024, 'x'), error));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(Read(disk / "report.xml"), old);
    EXPECT_EQ(Names(disk.path), ".filler report.xml ");
}

// What may never end or holds no text is refused before it is read: a pipe
// without a writer would hold the server up for good.
TEST(ReadWholeFile, TakesRegularFilesOnly) {
    test::ScriptDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    for (const std::string& path : {dir / "fifo.txt", std::string("/dev/zero"), dir.path.string()}) {
        std::string text = "left over";
        std::string error;
        EXPECT_EQ(ReadWholeFile(path, 1024, text, error), FileRead::Unopened) << path;
        EXPECT_EQ(error, "not a regular file") << path;
    }
}

// A streaming file that meets a full disk ends with its last whole line: the
// recording with its closing line after it, the transcript with nothing more.
TEST(LineFiles, OnAFullDiskEndWithTheirLastWholeLine) {
    test::SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::string error;
    std::unique_ptr<LineFile> recording = CreateLineFile(disk / "recording.txt", error);
    ASSERT_NE(recording, nullptr) << error;
    std::unique_ptr<AppendedLines> transcript = AppendedLines::Open(disk / "transcript", error);
    ASSERT_NE(transcript, nullptr) << error;
    ASSERT_TRUE(recording->writeLine("/s 100", "/quit"));
    ASSERT_TRUE(transcript->writeLine("0.000 < a"));
    disk.fill();
    // Larger than a page: whatever the filler left, it cannot be taken whole.
    const std::string line(8192, 'x');
    EXPECT_FALSE(recording->writeLine(line, "/quit"));
    EXPECT_FALSE(transcript->writeLine(line));
    EXPECT_EQ(transcript->failure(), "No space left on device");
    EXPECT_FALSE(transcript->writeLine("short")) << "nothing more after a line missing";
    EXPECT_EQ(Read(disk / "recording.txt"), "/s 100\n/quit\n");
    EXPECT_EQ(Read(disk / "transcript"), "0.000 < a\n");
}

// The run's records on a full disk: the file ends with its last whole record,
// and the failure is kept for the run's end to say.
TEST(RecordOutput, OnAFullDiskEndsWithItsLastWholeRecord) {
    test::SmallDisk disk;
    if (!disk.available())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    std::string error;
    std::unique_ptr<RecordOutput> records = OpenRecordOutput(disk / "events", error);
    ASSERT_NE(records, nullptr) << error;
    records->writeLine("{\"record\":\"listening\"}");
    records->flush();
    disk.fill();
    records->writeLine(std::string(8192, 'x'));
    records->flush();
    EXPECT_EQ(records->failure(), "No space left on device");
    records->writeLine("{\"record\":\"end\"}");
    records->flush();
    EXPECT_EQ(Read(disk / "events"), "{\"record\":\"listening\"}\n");
}

} // namespace
} // namespace robotenv
