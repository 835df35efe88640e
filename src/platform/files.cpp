#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace robotenv {

bool ReadFileStart(const std::string& path, std::size_t limit, std::string& text,
                   std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    text.assign(limit, '\0');
    std::size_t n = std::fread(text.data(), 1, limit, file);
    if (std::ferror(file))
        n = 0;
    std::fclose(file);
    text.resize(n);
    return true;
}

} // namespace robotenv
