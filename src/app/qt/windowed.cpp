// The front end with the window: the application's widgets, the window over
// the chat, and its message boxes.
#include "app/qt/front_end.h"
#include "app/qt/kept_open_loop.h"
#include "app/qt/main_window.h"
#include "platform/qt/qt_dialogs.h"

#include <QApplication>

#include <cstdio>

namespace robotenv {

namespace {

class WindowedFrontEnd : public FrontEnd {
  public:
    WindowedFrontEnd(int& argc, char** argv, FrontEndParts parts)
        : app_(argc, argv), window_(parts), dialogs_(&window_) {}

    Dialogs& dialogs() override { return dialogs_; }
    EventLoop& eventLoop() override { return loop_; }
    std::function<void()> onKnock() override {
        return [this] { window_.bringToFront(); };
    }
    // The window is never shown when the start fails, but the operator reads
    // why before the end.
    int startFailed(int status, std::string_view) override {
        if (dialogs_.openBoxes() > 0) {
            QObject::connect(&dialogs_, &QtDialogs::allBoxesClosed, &app_, &QCoreApplication::quit);
            app_.exec();
        }
        return status;
    }
    void listening() override { window_.showAtHome(); }
    int exec() override { return app_.exec(); }
    // Closing the window ends the loop by itself.
    std::string_view closingCause() const override { return "closing the window"; }
    void printError(std::string_view text) override {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }

  private:
    QApplication app_;
    KeptOpenLoop loop_;
    MainWindow window_;
    QtDialogs dialogs_;
};

} // namespace

std::unique_ptr<FrontEnd> MakeWindowedFrontEnd(int& argc, char** argv, FrontEndParts parts) {
    return std::make_unique<WindowedFrontEnd>(argc, argv, parts);
}

} // namespace robotenv
