#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace robotenv {

FileRead ReadWholeFile(const std::string& path, std::size_t limit, std::string& text,
                       std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return FileRead::Unopened;
    }
    // Read in pieces rather than into room for the largest file: most scripts
    // are small, and many may be read at once. One byte more than the limit
    // tells a file that is too large, whatever its size claims (a pipe or a
    // file still growing has none worth trusting).
    text.clear();
    char piece[16 * 1024];
    std::size_t got = 0;
    errno = 0;
    while (text.size() <= limit && (got = std::fread(piece, 1, sizeof piece, file)) > 0)
        text.append(piece, got);
    const int readError = std::ferror(file) != 0 ? errno : 0;
    std::fclose(file);
    // A file that cannot be read (a directory, an I/O error) is no empty
    // script: running nothing would let a scenario pass without a check.
    if (readError != 0) {
        text.clear();
        error = std::strerror(readError);
        return FileRead::Unopened;
    }
    if (text.size() > limit) {
        text.clear();
        return FileRead::TooLarge;
    }
    return FileRead::Done;
}

} // namespace robotenv
