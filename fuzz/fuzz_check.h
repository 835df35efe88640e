// Invariant checks shared by the fuzz targets: a broken one aborts, which
// libFuzzer reports as a finding together with the input.
#pragma once

#include "protocol/transcript.h"

#include <string>
#include <string_view>

namespace robotenv::test {
struct World;
}

namespace robotenv::fuzz {

[[noreturn]] void Broken(const char* what, const char* file, int line, std::string_view detail);

#define FUZZ_CHECK(cond) FUZZ_CHECK_SAYING(cond, "")
#define FUZZ_CHECK_SAYING(cond, detail)                                                            \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::robotenv::fuzz::Broken(#cond, __FILE__, __LINE__, detail);                           \
    } while (0)

// Whether two texts are the same, compared byte by byte: libFuzzer takes every
// memcmp made while an input runs as a hint for its mutations, and what the
// checks compare is no hint about the server.
bool SameBytes(std::string_view a, std::string_view b);

// The world's view shows what the chat holds: the event log keeps at most its
// 90 lines of at most 1023 characters; the user list shows the roster's last
// entries, one "name [icon]" line each, in order, and while a bot is logged in
// every entry.
void CheckWindow(const test::World& world);

} // namespace robotenv::fuzz
