#include "app/qt/front_ends.h"
#include "app/qt/main_window.h"
#include "app/qt/quit_signals.h"
#include "app/qt/server.h"
#include "app/startup.h"
#include "commands/install.h"
#include "commands/script/scenario.h"
#include "platform/qt/qt_dialogs.h"
#include "session/context.h"

#include <QApplication>

#include <chrono>
#include <cstdio>

namespace robotenv {

int RunWindowed(int& argc, char** argv, const Options& options, SingleInstance& instance,
                Transcript* transcript, std::unique_ptr<LineFile> recordTo) {
    const auto started = std::chrono::steady_clock::now();
    const sigset_t quitSignals = BlockQuitSignals();
    QApplication app(argc, argv);
    Context ctx;
    QuitOnSignals quitOnSignals(quitSignals,
                                [&ctx](const char* signal) { EndBeforeQuit(ctx, signal); });
    InstallCommands(ctx);
    ApplyOptions(ctx, options);
    MainWindow window(ctx);
    QtDialogs dialogs(&window);
    ctx.dialogs = &dialogs;
    if (recordTo != nullptr)
        window.recording().start(std::move(recordTo), options.record);
    Server server(
        ctx, instance, [&window] { window.bringToFront(); }, transcript);
    // The window is never shown when the start fails, but the operator reads
    // why before the end.
    const auto endAfterBoxes = [&](int status) {
        if (dialogs.openBoxes() > 0) {
            QObject::connect(&dialogs, &QtDialogs::allBoxesClosed, &app, &QCoreApplication::quit);
            app.exec();
        }
        return status;
    };
    if (!NamedScriptsReadable(ctx))
        return endAfterBoxes(kExitBadStart);
    if (options.deadlineSeconds > 0)
        server.endAtDeadline(options.deadlineSeconds);
    if (!StartListening(ctx, options.port))
        return endAfterBoxes(1);
    window.showAtHome();
    int status = app.exec();
    // Closing the window ends the loop by itself; a scenario it cuts short
    // still gets its verdict.
    if (!ctx.scenarioEnd.ended && ScenarioRuns(ctx))
        status = EndBeforeQuit(ctx, "closing the window");
    window.recording().stop();
    std::string error;
    if (!WriteReport(ctx, options.junit, started, error))
        std::fprintf(stderr, "robotenv: cannot write JUnit report file '%s': %s\n",
                     options.junit.c_str(), error.c_str());
    return status;
}

} // namespace robotenv
