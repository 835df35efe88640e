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
    while (text.size() <= limit && (got = std::fread(piece, 1, sizeof piece, file)) > 0)
        text.append(piece, got);
    const std::size_t n = text.size();
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (n > limit) {
        text.clear();
        return FileRead::TooLarge;
    }
    if (failed)
        text.clear();
    return FileRead::Done;
}

} // namespace robotenv
