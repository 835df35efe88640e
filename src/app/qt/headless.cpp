#include "app/qt/front_ends.h"
#include "app/qt/quit_signals.h"
#include "app/qt/server.h"
#include "app/startup.h"
#include "commands/install.h"
#include "commands/operator/operator_input.h"
#include "commands/recording/session_recording.h"
#include "commands/script/scenario.h"
#include "platform/clock.h"
#include "platform/stream_dialogs.h"
#include "platform/unwaiting_output.h"
#include "session/context.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace robotenv {

namespace {

// What a log reader that has stopped reading may leave queued before lines
// are dropped: a few seconds of the busiest bot's log.
constexpr std::size_t kLogQueueLimit = 8 * 1024 * 1024;

// The event log on standard output. Lines go out whenever the event loop is
// about to wait, so that a burst of lines costs few writes and no line waits
// for later ones; what the reader does not take yet goes out as it reads on,
// and the server never waits for it.
class LogToStdout {
  public:
    LogToStdout() : output_(STDOUT_FILENO, kLogQueueLimit) {}
    // The last lines go out whatever the wait.
    ~LogToStdout() { output_.flushAll(); }
    LogToStdout(const LogToStdout&) = delete;
    LogToStdout& operator=(const LogToStdout&) = delete;

    void writeLine(std::string_view line) { output_.writeLine(line); }
    void flushAll() { output_.flushAll(); }

    void flushBeforeEveryWait() {
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &context_, [this] { flush(); });
    }

    void flush() {
        const bool allOut = output_.flushAvailable();
        if (!allOut && !writable_) {
            writable_ = std::make_unique<QSocketNotifier>(output_.fd(), QSocketNotifier::Write);
            QObject::connect(writable_.get(), &QSocketNotifier::activated, &context_,
                             [this] { flush(); });
        }
        if (writable_)
            writable_->setEnabled(!allOut);
    }

  private:
    UnwaitingOutput output_;
    QObject context_;
    std::unique_ptr<QSocketNotifier> writable_;
};

// Anything on standard error follows the log lines before it, as far as the
// log's reader has taken them, so that the two streams read together keep
// their order.
void PrintError(LogToStdout& log, std::string_view text) {
    log.flush();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

class HeadlessDialogs : public StreamDialogs {
  public:
    explicit HeadlessDialogs(LogToStdout& log) : StreamDialogs(stderr), log_(log) {}
    void inform(std::string_view text, BoxIcon icon) override {
        log_.flush();
        StreamDialogs::inform(text, icon);
    }

  private:
    LogToStdout& log_;
};

// The chat without a window: every event log line goes to standard output,
// and what the window's status bar would say to standard error, in the same
// words. The rest (the lists, the box, the count of scripts running) is the
// window's alone.
class HeadlessView : public ChatObserver, public StatusObserver {
  public:
    HeadlessView(Context& ctx, LogToStdout& log) : ctx_(ctx), log_(log) {
        ctx.chat.watch(*this);
        ctx.status.watch(*this);
    }
    ~HeadlessView() override {
        ctx_.chat.unwatch(*this);
        ctx_.status.unwatch(*this);
    }
    HeadlessView(const HeadlessView&) = delete;
    HeadlessView& operator=(const HeadlessView&) = delete;

    void logged(std::string_view line) override { log_.writeLine(line); }
    void said(std::string_view text) override { PrintError(log_, text); }

  private:
    Context& ctx_;
    LogToStdout& log_;
};

// The address the listener was to bind, as the options name it.
std::string ListenAddressText(uint32_t netOrderAddr) {
    if (netOrderAddr == 0)
        return "every address";
    return FormatLine("%d.%d.%d.%d", Octet(netOrderAddr, 0), Octet(netOrderAddr, 1),
                      Octet(netOrderAddr, 2), Octet(netOrderAddr, 3));
}

// Standard input as the operator's console, a line at a time. Its end leaves
// the server running.
class OperatorStdin {
  public:
    OperatorStdin(Context& ctx, LogToStdout& log) : ctx_(ctx), log_(log) {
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
            PrintError(log_, hint);
    }

    Context& ctx_;
    LogToStdout& log_;
    std::string pending_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

int RunHeadless(int& argc, char** argv, const Options& options, SingleInstance& instance,
                Transcript* transcript, std::unique_ptr<LineFile> recordTo) {
    const auto started = std::chrono::steady_clock::now();
    const sigset_t quitSignals = BlockQuitSignals();
    QCoreApplication app(argc, argv);
    Context ctx;
    QuitOnSignals quitOnSignals(quitSignals,
                                [&ctx](const char* signal) { EndBeforeQuit(ctx, signal); });
    InstallCommands(ctx);
    ApplyOptions(ctx, options);
    LogToStdout log;
    HeadlessView view(ctx, log);
    HeadlessDialogs dialogs(log);
    ctx.dialogs = &dialogs;
    SystemClock clock;
    SessionRecording recording(ctx, clock);
    if (recordTo != nullptr)
        recording.start(std::move(recordTo), options.record);
    Server server(ctx, instance, {}, transcript);
    // After the server's own flush, so a bot's answer goes out before the log
    // lines of the same turn are written.
    log.flushBeforeEveryWait();
    if (!NamedScriptsReadable(ctx))
        return kExitBadStart;
    if (options.deadlineSeconds > 0)
        server.endAtDeadline(options.deadlineSeconds);
    if (!StartListening(ctx, options.port)) {
        // The box has said why; this says where.
        PrintError(log, ProgramName(argv[0]) + ": cannot listen on " +
                            ListenAddressText(options.bindAddress) + ", port " +
                            std::to_string(options.port));
        return 1;
    }
    OperatorStdin operatorInput(ctx, log);
    const int status = app.exec();
    // However the server ends, a signal included, the scenario is closed.
    recording.stop();
    std::string error;
    if (!WriteReport(ctx, options.junit, started, error))
        PrintError(log,
                   "robotenv: cannot write JUnit report file '" + options.junit + "': " + error);
    // Before the bot's connection ends with the server: whoever sees it end
    // finds the verdict in the log already.
    log.flushAll();
    return status;
}

} // namespace robotenv
