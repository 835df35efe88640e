// A fresh directory of script files, removed again with everything in it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace robotenv::test {

struct ScriptDir {
    std::filesystem::path path;

    ScriptDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scripts-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScriptDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScriptDir(const ScriptDir&) = delete;
    ScriptDir& operator=(const ScriptDir&) = delete;

    // Writes the file and returns its full name.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

} // namespace robotenv::test
