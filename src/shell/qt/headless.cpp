#include "console/operator_input.h"
#include "platform/memory_controls.h"
#include "platform/stream_dialogs.h"
#include "shell/context.h"
#include "shell/qt/front_ends.h"
#include "shell/qt/server.h"
#include "shell/startup.h"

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

void PrintLine(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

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
            PrintLine(stderr, hint);
    }

    Context& ctx_;
    std::string pending_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

int RunHeadless(int& argc, char** argv, const Options& options, SingleInstance& instance,
                Transcript* transcript) {
    const sigset_t quitSignals = BlockQuitSignals();
    QCoreApplication app(argc, argv);
    QuitOnSignals quitOnSignals(quitSignals);
    Context ctx;
    ApplyOptions(ctx, options);
    MemoryWindow window;
    window.eventLog.onAppend = [](std::string_view line) { PrintLine(stdout, line); };
    ctx.hwnd = window.handles();
    ctx.fds_perm.clear();
    StreamDialogs dialogs(stderr);
    ctx.dialogs = &dialogs;
    Server server(ctx, instance, {}, transcript);
    if (!StartListening(ctx, options.port))
        return 1;
    OperatorStdin operatorInput(ctx);
    return app.exec();
}

} // namespace robotenv
