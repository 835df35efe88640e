// The two ways the server runs once its options are read and it is the only
// one on its port: with its window, or headless on the standard streams. Both
// run the one start-up sequence, RunServer; a front end is what differs.
#pragma once

#include "app/options.h"
#include "platform/files.h"
#include "platform/record_output.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace robotenv {

class Chat;
class Dialogs;
class EventLoop;
class OperatorConsole;
class OperatorControls;
class SessionRecording;
class SingleInstance;
class StatusLine;
class Transcript;
struct Verdict;

// The status of a start that fails on a file it was given: a login script
// that cannot be read.
inline constexpr int kExitBadStart = 2;

// The name the program was started by, without its directory, for the
// lines it writes to standard error.
std::string ProgramName(const char* argv0);

// What a front end shows, and what it hands the operator's doings to.
struct FrontEndParts {
    Chat& chat;
    StatusLine& status;
    Verdict& verdict;
    OperatorConsole& console;
    SessionRecording& recording;
    OperatorControls& controls;
};

// The toolkit's application and the views over the parts.
class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // Where the server's message boxes are shown.
    virtual Dialogs& dialogs() = 0;
    // The loop the scenario's end and the server's are told to.
    virtual EventLoop& eventLoop() = 0;
    // What another instance's knock on the port does.
    virtual std::function<void()> onKnock() = 0;
    // The server is there; nothing listens yet.
    virtual void serverStarted() {}
    // The start failed: what is to be shown of it is shown before the server
    // ends with `status`; `where` tells what could not be opened, for a front
    // end that shows no box.
    virtual int startFailed(int status, std::string_view where) = 0;
    // The server listens: the operator may act from now on.
    virtual void listening() = 0;
    // Runs the event loop until the server ends; its status.
    virtual int exec() = 0;
    // What ends the loop on the operator's side, as a cut-short scenario is
    // told of it; empty when only the scenario's own end or a signal does.
    virtual std::string_view closingCause() const = 0;
    // A line on standard error, after the log lines before it.
    virtual void printError(std::string_view text) = 0;
    // The server has done what it does at its end; the bot's connection ends
    // with it next.
    virtual void ending() {}
};

std::unique_ptr<FrontEnd> MakeWindowedFrontEnd(int& argc, char** argv, FrontEndParts parts);
std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(int& argc, char** argv, FrontEndParts parts);

enum class FrontEndKind { Windowed, Headless };

// Builds the server, runs it with the front end of `kind` until it ends and
// returns its exit status. `transcript` is open when the options name one,
// else null; so is `recordTo`, the file the session is recorded to.
// `events`, when not null, is given the run's records.
int RunServer(FrontEndKind kind, int& argc, char** argv, const Options& options,
              SingleInstance& instance, Transcript* transcript, std::unique_ptr<LineFile> recordTo,
              std::unique_ptr<RecordOutput> events);

} // namespace robotenv
