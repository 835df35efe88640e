#include "app/qt/front_ends.h"
#include "app/qt/main_window.h"
#include "app/qt/server.h"
#include "app/startup.h"
#include "commands/install.h"
#include "platform/qt/qt_dialogs.h"
#include "session/context.h"

#include <QApplication>

namespace robotenv {

int RunWindowed(int& argc, char** argv, const Options& options, SingleInstance& instance,
                Transcript* transcript) {
    QApplication app(argc, argv);
    Context ctx;
    InstallCommands(ctx);
    ApplyOptions(ctx, options);
    MainWindow window(ctx);
    QtDialogs dialogs(&window);
    ctx.dialogs = &dialogs;
    Server server(
        ctx, instance, [&window] { window.bringToFront(); }, transcript);
    if (!StartListening(ctx, options.port)) {
        // The window is never shown, but the operator reads why before the end.
        if (dialogs.openBoxes() > 0) {
            QObject::connect(&dialogs, &QtDialogs::allBoxesClosed, &app, &QCoreApplication::quit);
            app.exec();
        }
        return 1;
    }
    window.showAtHome();
    return app.exec();
}

} // namespace robotenv
