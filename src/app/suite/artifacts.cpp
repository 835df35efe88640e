/*
 * Names each run's three files in one folder and clears them away: open() picks the folder,
 * filesFor() gives each run a stem unique for the object's life, judged() deletes a passed run's
 * files unless the folder was named, and kept(), which the destructor also runs, removes the
 * temporary folder when it is left empty.
 */
#include "app/suite/artifacts.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace robotenv {

std::string FileStem(const std::string& name, int round, int rounds) {
    // "net/login.txt" as run 2 of 3 gives "net-login-run2"; a leading "/" becomes a dash that is
    // then trimmed.
    std::string stem = name.ends_with(".txt") ? name.substr(0, name.size() - 4) : name;
    for (char& c : stem)
        if (c == '/')
            c = '-';
    stem.erase(0, stem.find_first_not_of('-'));
    if (rounds > 1)
        stem += "-run" + std::to_string(round);
    return stem.empty() ? "scenario" : stem;
}

Artifacts::~Artifacts() {
    // A run cut short by a failure of the suite's own leaves no empty folder.
    kept();
}

bool Artifacts::open(const std::string& folder, std::string& error) {
    std::error_code ec;
    if (folder.empty()) {
        // mkdtemp replaces the six X's in place, so `pattern` then holds the new folder's path.
        std::string pattern = (fs::temp_directory_path(ec) / "robotenv-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error = "cannot make a folder for the scenarios' files in " +
                    fs::temp_directory_path(ec).string();
            return false;
        }
        folder_ = pattern;
        return true;
    }
    fs::create_directories(folder, ec);
    // An existing folder is no error for create_directories, so is_directory decides.
    if (ec || !fs::is_directory(folder)) {
        error = "cannot make the folder " + folder + (ec ? ": " + ec.message() : "");
        return false;
    }
    folder_ = fs::absolute(folder, ec).lexically_normal().string();
    keepAll_ = true;
    return true;
}

RunFiles Artifacts::filesFor(const std::string& name, int round, int rounds) {
    const std::string base = FileStem(name, round, rounds);
    std::string stem = base;
    // A second "a" gets "a-2", and a third gets "a-3".
    for (int n = 2; !stems_.insert(stem).second; ++n)
        stem = base + "-" + std::to_string(n);
    const fs::path at = fs::path(folder_) / stem;
    return {at.string() + ".log.txt", at.string() + ".transcript.txt", at.string() + ".bot.txt"};
}

void Artifacts::judged(const RunFiles& files, bool passed) {
    std::error_code ec;
    if (passed && !keepAll_)
        for (const std::string* file : {&files.log, &files.transcript, &files.bot})
            fs::remove(*file, ec);
}

std::string Artifacts::kept() {
    std::error_code ec;
    if (folder_.empty())
        return {};
    // Only the temporary folder goes, and only when it is empty; a named folder is returned even
    // when it is empty.
    if (!keepAll_ && fs::is_empty(folder_, ec)) {
        fs::remove(folder_, ec);
        folder_.clear();
    }
    return folder_;
}

} // namespace robotenv
