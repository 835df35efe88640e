#include "app/qt/front_ends.h"
#include "app/qt/server.h"
#include "app/startup.h"
#include "commands/install.h"
#include "commands/operator/operator_input.h"
#include "platform/memory_controls.h"
#include "platform/stream_dialogs.h"
#include "platform/stream_log_box.h"
#include "session/context.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/signalfd.h>
#include <unistd.h>

namespace robotenv {

namespace {

// The event log goes to standard output through a buffer that is flushed
// whenever the event loop is about to wait: a burst of lines costs one write,
// and no line waits for later ones.
constexpr std::size_t kLogBufferSize = 64 * 1024;

// Anything on standard error follows the log lines before it, so that the two
// streams read together keep their order.
void PrintError(std::string_view text) {
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

class HeadlessDialogs : public StreamDialogs {
  public:
    HeadlessDialogs() : StreamDialogs(stderr) {}
    void inform(std::string_view text, BoxIcon icon) override {
        std::fflush(stdout);
        StreamDialogs::inform(text, icon);
    }
};

// SIGINT and SIGTERM are taken from a descriptor rather than a handler. They
// are blocked before any other thread exists, so that every thread started
// later leaves them to it.
sigset_t BlockQuitSignals() {
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    return quitSignals;
}

// Either signal ends the event loop, and with it the server, as any ordinary
// end does.
class QuitOnSignals {
  public:
    explicit QuitOnSignals(const sigset_t& quitSignals)
        : fd_(::signalfd(-1, &quitSignals, SFD_NONBLOCK | SFD_CLOEXEC)),
          notifier_(fd_, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated,
                         [] { QCoreApplication::exit(0); });
    }
    ~QuitOnSignals() {
        notifier_.setEnabled(false);
        ::close(fd_);
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  private:
    int fd_;
    QSocketNotifier notifier_;
};

// Standard input as the operator's console, a line at a time. Its end leaves
// the server running.
class OperatorStdin {
  public:
    explicit OperatorStdin(Context& ctx) : ctx_(ctx) {
        if (::fcntl(STDIN_FILENO, F_GETFD) < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readable(); });
    }

  private:
    void readable() {
        char buf[4096];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            notifier_->setEnabled(false);
            if (!pending_.empty())
                take(std::exchange(pending_, {}));
            return;
        }
        pending_.append(buf, static_cast<std::size_t>(n));
        std::size_t lf;
        while ((lf = pending_.find('\n')) != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            take(line);
        }
    }

    void take(std::string line) {
        // The line end is no part of the text, whichever form it has.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string hint = HandleOperatorLine(ctx_, line);
        if (!hint.empty())
            PrintError(hint);
    }

    Context& ctx_;
    std::string pending_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

int RunHeadless(int& argc, char** argv, const Options& options, SingleInstance& instance,
                Transcript* transcript) {
    const auto started = std::chrono::steady_clock::now();
    const sigset_t quitSignals = BlockQuitSignals();
    std::setvbuf(stdout, nullptr, _IOFBF, kLogBufferSize);
    QCoreApplication app(argc, argv);
    QuitOnSignals quitOnSignals(quitSignals);
    Context ctx;
    InstallCommands(ctx);
    ApplyOptions(ctx, options);
    MemoryWindow window;
    StreamLogBox eventLog(stdout);
    ctx.controls = window.handles();
    ctx.controls.eventLog = &eventLog;
    HeadlessDialogs dialogs;
    ctx.dialogs = &dialogs;
    Server server(ctx, instance, {}, transcript);
    // Connected after the server's own flush, so a bot's answer goes out
    // before the log lines of the same turn are written.
    QObject logFlusher;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &logFlusher, [] { std::fflush(stdout); });
    if (!LoginScriptReadable(ctx))
        return kExitBadStart;
    if (options.deadlineSeconds > 0)
        server.endAtDeadline(options.deadlineSeconds);
    if (!StartListening(ctx, options.port))
        return 1;
    OperatorStdin operatorInput(ctx);
    const int status = app.exec();
    std::string error;
    if (!WriteReport(ctx, options.junit, started, error))
        PrintError("robotenv: cannot write JUnit report file '" + options.junit + "': " + error);
    return status;
}

} // namespace robotenv
