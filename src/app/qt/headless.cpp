// The front end without a window: the event log on standard output, boxes and
// hints on standard error, the operator's events from standard input.
#include "app/qt/front_end.h"
#include "commands/operator/operator_console.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/stream_dialogs.h"
#include "platform/unwaiting_output.h"
#include "session/chat.h"
#include "session/status_line.h"
#include "session/verdict.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace robotenv {

namespace {

// What a log reader that has stopped reading may leave queued before lines
// are dropped: a few seconds of the busiest bot's log.
constexpr std::size_t kLogQueueLimit = 8 * 1024 * 1024;
// Standard error carries boxes and hints, far fewer lines than the log.
constexpr std::size_t kErrorQueueLimit = 1024 * 1024;

// A standard stream the server never waits on while it runs. Lines go out
// whenever the event loop is about to wait, so that a burst of lines costs few
// writes and no line waits for later ones; what the reader does not take yet
// goes out as it reads on.
class QueuedStream {
  public:
    QueuedStream(int fd, std::size_t limit, std::string_view name) : output_(fd, limit, name) {}
    // The last lines go out whatever the wait.
    ~QueuedStream() { output_.flushAll(); }
    QueuedStream(const QueuedStream&) = delete;
    QueuedStream& operator=(const QueuedStream&) = delete;

    UnwaitingOutput& output() { return output_; }
    void writeLine(std::string_view line) { output_.writeLine(line); }
    void writeLastLine(std::string_view line) { output_.writeLastLine(line); }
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

// The event log on standard output, boxes and hints on standard error.
// Anything on standard error follows the log lines before it, as far as the
// log's reader has taken them, so that the two streams read together keep
// their order. Once the scenario's end has begun, what is written (why it
// ended, the checks it cut short, the verdict) is kept whatever the readers'
// lag.
class Streams {
  public:
    explicit Streams(const Verdict& verdict) : verdict_(verdict) {}

    void log(std::string_view line) { write(log_, line); }
    void error(std::string_view text) {
        log_.flush();
        write(errors_, text);
        errors_.flush();
    }
    void box(std::string_view text, BoxIcon icon, StreamDialogs& boxes) {
        log_.flush();
        if (verdict_.end.ended)
            errors_.writeLastLine(StreamDialogs::Line(text));
        else
            boxes.inform(text, icon);
        errors_.flush();
    }
    UnwaitingOutput& errorOutput() { return errors_.output(); }

    void flushBeforeEveryWait() {
        log_.flushBeforeEveryWait();
        errors_.flushBeforeEveryWait();
    }
    // Whoever sees the run end finds the verdict in the log already; the
    // errors' reader is not waited on until the log is out.
    void flushLog() {
        log_.flushAll();
        errors_.flush();
    }

  private:
    void write(QueuedStream& stream, std::string_view line) {
        if (verdict_.end.ended)
            stream.writeLastLine(line);
        else
            stream.writeLine(line);
    }

    const Verdict& verdict_;
    // Destroyed after the log, so that the log's last lines go out first.
    QueuedStream errors_{STDERR_FILENO, kErrorQueueLimit, "standard error"};
    QueuedStream log_{STDOUT_FILENO, kLogQueueLimit, "standard output"};
};

class HeadlessDialogs : public Dialogs {
  public:
    explicit HeadlessDialogs(Streams& streams) : streams_(streams), boxes_(streams.errorOutput()) {}
    void inform(std::string_view text, BoxIcon icon) override { streams_.box(text, icon, boxes_); }
    // Takes the default button, No.
    bool askYesNo(std::string_view text, BoxIcon icon) override {
        inform(text, icon);
        return false;
    }

  private:
    Streams& streams_;
    StreamDialogs boxes_;
};

// The chat without a window: every event log line goes to standard output,
// and what the window's status bar would say to standard error, in the same
// words. The rest (the lists, the box, the count of scripts running) is the
// window's alone.
class HeadlessView : public ChatObserver, public StatusObserver {
  public:
    HeadlessView(Chat& chat, StatusLine& status, Streams& streams)
        : chat_(chat), status_(status), streams_(streams) {
        chat.watch(*this);
        status.watch(*this);
    }
    ~HeadlessView() override {
        chat_.unwatch(*this);
        status_.unwatch(*this);
    }
    HeadlessView(const HeadlessView&) = delete;
    HeadlessView& operator=(const HeadlessView&) = delete;

    void logged(std::string_view line) override { streams_.log(line); }
    void said(std::string_view text) override { streams_.error(text); }

  private:
    Chat& chat_;
    StatusLine& status_;
    Streams& streams_;
};

// Standard input as the operator's console, a line at a time. Its end leaves
// the server running.
class OperatorStdin {
  public:
    OperatorStdin(OperatorConsole& console, Streams& streams)
        : console_(console), streams_(streams) {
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
        // Only the new bytes are searched, and the lines taken are cut off
        // in one go: a long line without its LF costs in proportion to it.
        std::size_t start = 0;
        std::size_t lf = pending_.size();
        pending_.append(buf, static_cast<std::size_t>(n));
        while ((lf = pending_.find('\n', lf)) != std::string::npos) {
            take(pending_.substr(start, lf - start));
            start = ++lf;
        }
        pending_.erase(0, start);
    }

    void take(std::string line) {
        // The line end is no part of the text, whichever form it has.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string hint = console_.handleLine(line);
        if (!hint.empty())
            streams_.error(hint);
    }

    OperatorConsole& console_;
    Streams& streams_;
    std::string pending_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

class HeadlessFrontEnd : public FrontEnd {
  public:
    HeadlessFrontEnd(int& argc, char** argv, FrontEndParts parts)
        : app_(argc, argv), console_(parts.console), streams_(parts.verdict),
          view_(parts.chat, parts.status, streams_), dialogs_(streams_) {}

    Dialogs& dialogs() override { return dialogs_; }
    // The scenario's end ends the server.
    EventLoop& eventLoop() override { return loop_; }
    // Headless, nobody sees the server come forward.
    std::function<void()> onKnock() override { return {}; }
    // After the server's own flush, so a bot's answer goes out before the log
    // lines of the same turn are written.
    void serverStarted() override { streams_.flushBeforeEveryWait(); }
    int startFailed(int status, std::string_view where) override {
        // The box has said why; this says where.
        if (!where.empty())
            streams_.error(where);
        return status;
    }
    void listening() override { operatorInput_.emplace(console_, streams_); }
    int exec() override { return app_.exec(); }
    // However the server ends, a signal included, the scenario has been closed.
    std::string_view closingCause() const override { return {}; }
    void printError(std::string_view text) override { streams_.error(text); }
    // Before the bot's connection ends with the server.
    void ending() override { streams_.flushLog(); }

  private:
    QCoreApplication app_;
    QtEventLoop loop_;
    OperatorConsole& console_;
    Streams streams_;
    HeadlessView view_;
    HeadlessDialogs dialogs_;
    std::optional<OperatorStdin> operatorInput_;
};

} // namespace

std::unique_ptr<FrontEnd> MakeHeadlessFrontEnd(int& argc, char** argv, FrontEndParts parts) {
    return std::make_unique<HeadlessFrontEnd>(argc, argv, parts);
}

} // namespace robotenv
