// The one start-up sequence of both front ends: the server's parts, the
// front end over them, the platform under them, the listener, the event loop,
// and what the server does at its end.
#include "app/qt/front_end.h"
#include "app/qt/quit_signals.h"
#include "app/qt/server.h"
#include "app/startup.h"
#include "commands/install.h"
#include "commands/operator/operator_console.h"
#include "commands/operator/operator_controls.h"
#include "commands/recording/session_recording.h"
#include "commands/script/scenario.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/net.h"
#include "session/bot_session.h"
#include "session/chat.h"
#include "session/link.h"
#include "session/services.h"
#include "session/status_line.h"
#include "session/run_recorder.h"
#include "session/run_tally.h"
#include "session/verdict.h"

#include <QAbstractEventDispatcher>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace robotenv {

namespace {

// The address the listener was to bind, as the options name it.
std::string ListenAddressText(uint32_t netOrderAddr) {
    return netOrderAddr == 0 ? "every address" : AddressText(netOrderAddr);
}

// The front end's loop, with the report written as the scenario ends by
// itself: a window kept open for the verdict has the report on disk already.
class ReportAtScenarioEnd : public EventLoop {
  public:
    ReportAtScenarioEnd(EventLoop& loop, std::function<void()> report)
        : loop_(loop), report_(std::move(report)) {}
    void exit(int exitCode) override { loop_.exit(exitCode); }
    void scenarioEnded(int exitCode) override {
        report_();
        loop_.scenarioEnded(exitCode);
    }

  private:
    EventLoop& loop_;
    std::function<void()> report_;
};

} // namespace

int RunServer(FrontEndKind kind, int& argc, char** argv, const Options& options,
              SingleInstance& instance, Transcript* transcript,
              std::unique_ptr<LineFile> recordTo, std::unique_ptr<RecordOutput> events) {
    const auto started = std::chrono::steady_clock::now();
    // Before the toolkit starts a thread of its own.
    // A closed terminal (SIGHUP) and a quit key (SIGQUIT) end a run as SIGTERM
    // does, with its verdict, rather than with none and no report.
    SignalDescriptor quitSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    // Before the chat, which reads it for every line it logs.
    SystemClock timeOfDay;
    Chat chat;
    if (options.timestamps)
        chat.setTimestamps(&timeOfDay);
    StatusLine status;
    Link link;
    // The run's records: the report is drawn from them, and whoever asked
    // for them is given them. They outlive the verdict that tells them.
    RunTally tally;
    RunRecorder recorder([&tally, &events](const RunRecord& record) {
        tally.take(record);
        if (events != nullptr)
            events->writeLine(RecordLine(record));
    });
    Verdict verdict;
    verdict.observers.add(&recorder);
    Services services;
    BotSession session(link, chat, verdict, services);
    OperatorConsole console(chat, link, status, services);
    InstallCommands(services);
    ApplyOptions(options, chat, link, services, verdict);
    SystemClock clock;
    SessionRecording recording(chat, link, services, clock);

    OperatorControls controls(chat, link, session, verdict, services, status);
    const FrontEndParts parts{chat, status, verdict, console, recording, controls};
    const std::unique_ptr<FrontEnd> frontEnd = kind == FrontEndKind::Windowed
                                                   ? MakeWindowedFrontEnd(argc, argv, parts)
                                                   : MakeHeadlessFrontEnd(argc, argv, parts);
    services.dialogs = &frontEnd->dialogs();
    link.dialogs = &frontEnd->dialogs();
    QuitOnSignals quitOnSignals(
        quitSignals, [&](const char* signal) { EndBeforeQuit(verdict, chat, services, signal); });
    if (recordTo != nullptr)
        recording.start(std::move(recordTo), options.record);
    // However the server ends, the recording's last line goes out while the
    // front end still shows the log.
    struct StopAtEnd {
        SessionRecording& recording;
        ~StopAtEnd() { recording.stop(); }
    } stopRecording{recording};

    bool reported = false;
    std::optional<std::string> reportFailure;
    const auto report = [&] {
        if (std::exchange(reported, true))
            return;
        std::string error;
        if (!WriteReport(verdict, tally, chat, options, started, error))
            reportFailure = error;
    };
    ReportAtScenarioEnd loop(frontEnd->eventLoop(), report);
    Server server({chat, link, session, verdict, services}, status, loop, instance,
                  frontEnd->onKnock(), options, transcript);
    frontEnd->serverStarted();
    QObject flushEvents;
    if (events != nullptr)
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &flushEvents,
                         [&events] { events->flush(); });
    if (!NamedScriptsReadable(services.dialogs, options.loginScript, options.scenario))
        return frontEnd->startFailed(kExitBadStart, {});
    if (options.deadlineSeconds > 0)
        server.endAtDeadline(options.deadlineSeconds);
    if (!StartListening(session, options.port, options.scenario))
        return frontEnd->startFailed(1, ProgramName(argv[0]) + ": cannot listen on " +
                                            ListenAddressText(options.bindAddress) + ", port " +
                                            std::to_string(options.port));
    frontEnd->listening();
    int exitStatus = frontEnd->exec();
    // A front end that ends the loop by itself still gives a scenario it
    // cuts short its verdict; one kept open after the scenario's end ends
    // with the verdict's status.
    if (const std::string_view cause = frontEnd->closingCause();
        !cause.empty() && (verdict.end.ended || ScenarioRuns(verdict)))
        exitStatus = EndBeforeQuit(verdict, chat, services, cause);
    recording.stop();
    // A file asked for that is not whole fails the run: a job must not take a
    // cut transcript or a missing report for the whole one.
    const auto fileFailed = [&](const std::string& what, const std::string& why) {
        frontEnd->printError("robotenv: cannot write " + what + ": " + why);
        exitStatus = std::max(exitStatus, 1);
    };
    report();
    if (reportFailure)
        fileFailed("JUnit report file '" + options.junit + "'", *reportFailure);
    if (transcript != nullptr && !transcript->failure().empty())
        fileFailed("transcript file '" + options.transcript + "'", transcript->failure());
    if (!recording.failedFile().empty())
        fileFailed("recording file '" + recording.failedFile() + "'",
                   "the recording stopped at its last whole line");
    verdict.observers.serverEnded({exitStatus});
    // As the log's last lines: before the bot's connection ends with the server.
    if (events != nullptr) {
        events->flush();
        if (!events->failure().empty())
            fileFailed("events file '" + options.events + "'", events->failure());
    }
    frontEnd->ending();
    // After the verdict is out: whoever sees the connection end finds it in
    // the log already.
    server.closeBotConnection();
    return exitStatus;
}

} // namespace robotenv
