#include "app/qt/main_window.h"

#include "commands/operator/console.h"
#include "platform/qt/enter_key_filter.h"
#include "platform/qt/fit_width_validator.h"
#include "session/context.h"
#include "session/window.h"

#include <QCloseEvent>
#include <QMouseEvent>

// Resources of a static library must be registered by name, outside any namespace.
static void InitResources() {
    Q_INIT_RESOURCE(robotenv);
}

namespace robotenv {

namespace {

constexpr int kLeft = 200;
constexpr int kTop = 100;

template <typename W, typename... Args>
W* Child(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

} // namespace

MainWindow::MainWindow(Context& ctx)
    : ctx_(ctx), edit_(Child<QLineEdit>(this, "Edit")),
      userList_(Child<ExtentListWidget>(this, "UserList")),
      eventLog_(Child<ExtentListWidget>(this, "EventLog")),
      commandList_(Child<QComboBox>(this, "CommandList")),
      multiChannel_(Child<QCheckBox>(this, "MultiChannel", "&Multi-channel")), editControl_(edit_),
      userListControl_(userList_), commandListControl_(commandList_), eventLogControl_(eventLog_),
      multiChannelControl_(multiChannel_) {
    InitResources();
    setWindowTitle(kAppName);
    setWindowIcon(QIcon(":/robot.png"));

    const QFontMetrics metrics = fontMetrics();
    const int h = metrics.height();
    const int w = metrics.averageCharWidth();
    const int h15 = static_cast<int>(h * 1.5);

    edit_->setGeometry(w, 270 - 2 * h, 700 - 3 * w, h15);
    edit_->setValidator(new FitWidthValidator(edit_));
    userList_->setGeometry(685 - 16 * w, 15, 16 * w, 8 * h);
    eventLog_->setGeometry(w, 15, 675 - 32 * w, 255 - 2 * h);
    eventLog_->setSelectionMode(QAbstractItemView::NoSelection);
    eventLog_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The closed box takes the height its style needs; the rest of the eight
    // lines' height is its drop-down part.
    const int comboHeight = commandList_->sizeHint().height();
    commandList_->setGeometry(685 - 32 * w, 2 * h + 10, 16 * w - 5, comboHeight);
    commandList_->setMaxVisibleItems(std::max(1, (8 * h - comboHeight) / h));
    multiChannel_->setGeometry(685 - 32 * w, 15, 16 * w - 5, h15);

    for (QWidget* control :
         {static_cast<QWidget*>(edit_), static_cast<QWidget*>(userList_),
          static_cast<QWidget*>(commandList_), static_cast<QWidget*>(multiChannel_)})
        control->setEnabled(false);

    new EnterKeyFilter(edit_, [this] { OnEditEnter(ctx_); });

    ctx.controls.edit = &editControl_;
    ctx.controls.userList = &userListControl_;
    ctx.controls.commandList = &commandListControl_;
    ctx.controls.eventLog = &eventLogControl_;
    ctx.controls.multiChannel = &multiChannelControl_;
    ctx.controls.averageCharWidth = w;

    move(kLeft, kTop);
    resize(X_SIZE, Y_SIZE);
}

void MainWindow::showAtHome() {
    show();
    // The size asked for is the outer one; the frame is known once shown.
    QSize frame = frameGeometry().size() - size();
    if (frame != QSize(0, 0))
        resize(X_SIZE - frame.width(), Y_SIZE - frame.height());
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ConfirmClose(ctx_))
        event->accept();
    else
        event->ignore();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (edit_->hasFocus())
            commandList_->setFocus();
        else
            edit_->setFocus();
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        edit_->setFocus();
    QWidget::changeEvent(event);
}

} // namespace robotenv
