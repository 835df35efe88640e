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
    // One byte more than the limit tells a file that is too large, whatever
    // its size claims (a pipe or a file still growing has none worth trusting).
    text.assign(limit + 1, '\0');
    std::size_t n = 0;
    while (n < text.size()) {
        const std::size_t got = std::fread(text.data() + n, 1, text.size() - n, file);
        n += got;
        if (got == 0)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (n > limit) {
        text.clear();
        return FileRead::TooLarge;
    }
    text.resize(failed ? 0 : n);
    return FileRead::Done;
}

} // namespace robotenv
