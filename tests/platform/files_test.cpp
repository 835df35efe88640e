#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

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

} // namespace
} // namespace robotenv
