// The two ways the server runs once its options are read and it is the only
// one on its port: with its window, or headless on the standard streams.
#pragma once

#include "app/options.h"
#include "platform/files.h"

#include <memory>
#include <string>

namespace robotenv {

class SingleInstance;

// The status of a start that fails on a file it was given: a login script
// that cannot be read.
inline constexpr int kExitBadStart = 2;
class Transcript;

// The name the program was started by, without its directory, for the
// lines it writes to standard error.
std::string ProgramName(const char* argv0);

// `transcript` is open when the options name one, else null; so is
// `recording`, the file the session is recorded to.
int RunWindowed(int& argc, char** argv, const Options& options, SingleInstance& instance,
                Transcript* transcript, std::unique_ptr<LineFile> recording);
int RunHeadless(int& argc, char** argv, const Options& options, SingleInstance& instance,
                Transcript* transcript, std::unique_ptr<LineFile> recording);

} // namespace robotenv
