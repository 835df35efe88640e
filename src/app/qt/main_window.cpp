#include "app/qt/main_window.h"

#include "app/qt/window_metrics.h"
#include "commands/operator/command_list.h"
#include "commands/operator/console.h"
#include "commands/operator/events.h"
#include "commands/operator/operator_console.h"
#include "commands/operator/operator_controls.h"
#include "commands/recording/session_recording.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/qt/edit_history.h"
#include "platform/qt/enter_key_filter.h"
#include "session/verdict.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

// Resources of a static library must be registered by name, outside any namespace.
static void InitResources() {
    Q_INIT_RESOURCE(robotenv);
}

namespace robotenv {

namespace {

constexpr int kLeft = 200;
constexpr int kTop = 100;
// Pixels above the controls, and between them.
constexpr int kTopMargin = 15;
constexpr int kGap = 5;
// The column of the checks' width at the start, in units.
constexpr int kChecksWidth = 24;

template <typename W, typename... Args>
W* Child(QWidget* parent, const char* name, Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(name);
    return w;
}

// The name of a .txt file to write that the user chooses, in the system's
// encoding; empty when the user chose none.
std::string ChosenFileToWrite(QWidget* owner, const QString& caption, const QString& kind) {
    QFileDialog dialog(owner, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("txt");
    dialog.setNameFilters({kind + " (*.txt)", "All files (*)"});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QByteArray encoded = QFile::encodeName(dialog.selectedFiles().front());
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

// The local files among dragged or dropped things.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

} // namespace

MainWindow::MainWindow(FrontEndParts parts)
    : chat_(parts.chat), status_(parts.status), verdict_(parts.verdict), console_(parts.console),
      controls_(parts.controls),
      recording_(parts.recording), edit_(Child<QLineEdit>(this, "Edit")),
      userList_(Child<ExtentListWidget>(this, "UserList", ExtentListWidget::NewLines::Left)),
      eventLog_(Child<ExtentListWidget>(this, "EventLog", ExtentListWidget::NewLines::Followed)),
      checksList_(Child<QListWidget>(this, "ChecksPanel")),
      checksHead_(Child<QLabel>(this, "ChecksHead")),
      commandList_(Child<ChoiceComboBox>(this, "CommandList")),
      multiChannel_(Child<QCheckBox>(this, "MultiChannel", "&Multi-channel")),
      runScript_(new QAction("&Run script...", this)), history_(new EditHistory(edit_)),
      unit_(LayoutUnit(*multiChannel_, *commandList_)), runningScripts_(new QLabel(statusBar())),
      botState_(new QLabel(statusBar())), stopScript_(new QAction("&Stop script", this)),
      dropConnection_(new QAction("&Drop connection", this)),
      checksPanel_(checksHead_, checksList_, verdict_),
      splitter_(Child<QSplitter>(this, "Splitter", Qt::Horizontal)), startRecording_(new QAction("Start &recording...", this)),
      stopRecording_(new QAction("Sto&p recording", this)),
      saveLog_(new QAction("&Save log...", this)) {
    // Save log writes the whole run, not only the lines shown.
    chat_.keepRunLog();
    InitResources();
    setWindowTitle(kAppName);
    setWindowIcon(QIcon(":/robot.png"));
    layOut();

    eventLog_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* copy = new QAction("&Copy", eventLog_);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    eventLog_->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] { copyLog(false); });
    saveLog_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(saveLog_);
    connect(saveLog_, &QAction::triggered, this, &MainWindow::saveLog);
    eventLog_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(eventLog_, &QWidget::customContextMenuRequested, this, &MainWindow::showLogMenu);
    // Tab reaches the lists that are only read; a click on them leaves the
    // keyboard with the console.
    eventLog_->setFocusPolicy(Qt::TabFocus);
    eventLog_->setUniformItemSizes(true);
    checksList_->setSelectionMode(QAbstractItemView::SingleSelection);
    checksList_->setFocusPolicy(Qt::TabFocus);
    setTabOrder(edit_, commandList_);
    setTabOrder(commandList_, multiChannel_);
    setTabOrder(multiChannel_, eventLog_);
    setTabOrder(eventLog_, userList_);
    setTabOrder(userList_, checksList_);
    // Closing asks while a bot is connected, as the window's own close does.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this, this, &QWidget::close);
    connect(checksList_, &QListWidget::itemDoubleClicked, this, &MainWindow::showLogLineOf);
    checksPanel_.onVerdict = [this](std::string_view line, bool passed) {
        showVerdict(line, passed);
    };
    verdict_.observers.add(&checksPanel_);
    // The protocol line the console builds holds at most this much typed text.
    edit_->setMaxLength(kEditLineLength);
    // A file dropped anywhere starts a script; the edit line takes no drops.
    edit_->setAcceptDrops(false);
    setAcceptDrops(true);
    edit_->installEventFilter(this);

    enableConsole(false);

    runningScripts_->setObjectName("RunningScripts");
    botState_->setObjectName("BotState");
    statusBar()->addPermanentWidget(botState_);
    statusBar()->addPermanentWidget(runningScripts_);
    runningScriptsChanged(status_.runningScripts());
    botStateChanged();

    new EnterKeyFilter(edit_, [this] {
        history_->record(edit_->text());
        enter();
    });
    connect(commandList_, &QComboBox::currentIndexChanged, this, [this] {
        edit_->setPlaceholderText(
            ToDisplay(commandList_->currentIndex() == -1 ? "" : ExpectedText(chosenEvent())));
    });
    connect(commandList_, &ChoiceComboBox::chosen, this, [this] { edit_->setFocus(); });

    QMenu* scripts = menuBar()->addMenu("&Script");
    scripts->setToolTipsVisible(true);
    scripts->addAction(runScript_);
    connect(runScript_, &QAction::triggered, this, &MainWindow::chooseScript);
    scripts->addAction(stopScript_);
    connect(stopScript_, &QAction::triggered, this, [this] { controls_.stopScripts(); });
    connect(scripts, &QMenu::aboutToShow, this, &MainWindow::showScriptState);
    showScriptState();

    QMenu* bot = menuBar()->addMenu("&Bot");
    bot->addAction(dropConnection_);
    connect(dropConnection_, &QAction::triggered, this, [this] { controls_.dropBot(); });

    QMenu* session = menuBar()->addMenu("S&ession");
    session->addAction(startRecording_);
    session->addAction(stopRecording_);
    connect(startRecording_, &QAction::triggered, this, &MainWindow::chooseRecordingFile);
    connect(stopRecording_, &QAction::triggered, this, &MainWindow::stopRecording);
    // A recording can also end by itself, when its file fails.
    connect(session, &QMenu::aboutToShow, this, &MainWindow::showRecordingState);
    showRecordingState();
    // Only the operator's own clicks: the console ticks the box itself when a
    // bot connects.
    // The box keeps no focus: Alt+M or a click ticks it and the keyboard goes
    // back to the edit line.
    connect(multiChannel_, &QCheckBox::clicked, this, [this](bool on) {
        console_.setMultiChannel(on);
        if (edit_->isEnabled())
            edit_->setFocus();
    });

    // What the chat holds already, then every change.
    const LineRing& lines = chat_.logLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        eventLog_->appendLine(lines[i]);
    for (const std::string& line : chat_.userList())
        userList_->appendLine(line);
    multiChannel_->setChecked(chat_.multiChannel());
    if (chat_.consoleOpen())
        consoleOpened();
    chat_.watch(*this);
    status_.watch(*this);

    move(kLeft, kTop);
    resize(X_SIZE, Y_SIZE);
}

MainWindow::~MainWindow() {
    verdict_.observers.remove(&checksPanel_);
    chat_.unwatch(*this);
    status_.unwatch(*this);
}

const OperatorEvent* MainWindow::chosenEvent() const {
    const QVariant code = commandList_->currentData();
    return ChosenEvent(code.isValid() ? code.toInt() : -1);
}

void MainWindow::enter() {
    const OperatorEvent* event = chosenEvent();
    if (event == nullptr)
        return;
    // The events that need no typed text leave it unread.
    const std::string typed = event->readsText() ? EditLineBytes(*edit_, kEditLineLength + 1) : "";
    if (console_.perform(*event, typed))
        edit_->clear();
}

void MainWindow::logged(std::string_view line) {
    eventLog_->appendLine(line);
    if (eventLog_->count() > kEventLogLines)
        eventLog_->deleteLine(0);
}

void MainWindow::userListed(std::string_view line) {
    userList_->appendLine(line);
}

void MainWindow::userUnlisted(int index) {
    userList_->deleteLine(index);
}

void MainWindow::userListCleared() {
    userList_->clearLines();
}

void MainWindow::multiChannelChanged(bool on) {
    multiChannel_->setChecked(on);
}

void MainWindow::enableConsole(bool on) {
    for (QWidget* control :
         {static_cast<QWidget*>(edit_), static_cast<QWidget*>(commandList_),
          static_cast<QWidget*>(multiChannel_), static_cast<QWidget*>(userList_)})
        control->setEnabled(on);
}

void MainWindow::consoleOpened() {
    enableConsole(true);
    for (const OperatorEvent* event : CommandListOrder())
        commandList_->addItem(ToDisplay(event->label), event->code);
    commandList_->setCurrentIndex(commandList_->findData(FirstChosenEvent().code));
}

void MainWindow::consoleClosed() {
    enableConsole(false);
    commandList_->clear();
    edit_->clear();
}

void MainWindow::said(std::string_view text) {
    statusBar()->showMessage(ToDisplay(text));
}

void MainWindow::cleared() {
    statusBar()->clearMessage();
}

void MainWindow::botStateChanged() {
    botState_->setText(ToDisplay(BotStateText(chat_)));
    dropConnection_->setEnabled(controls_.botConnected());
}

void MainWindow::runningScriptsChanged(int count) {
    stopScript_->setEnabled(count > 0);
    runningScripts_->setText(count == 0   ? QStringLiteral("No script running")
                             : count == 1 ? QStringLiteral("1 script running")
                                          : QStringLiteral("%1 scripts running").arg(count));
}

// The event log on the left takes what room there is; the column of the check
// box and the command list, and the user list, keep their width and grow in
// height; the column of the checks at the right edge keeps the width the user
// gives it with the splitter; the edit line runs across the bottom.
void MainWindow::layOut() {
    const QFontMetrics metrics = fontMetrics();
    const int h = metrics.height();
    const int w = unit_;
    const int lineHeight = static_cast<int>(h * 1.5);
    const int columnWidth = 16 * w - 5;

    multiChannel_->setFixedSize(columnWidth, lineHeight);
    commandList_->setFixedWidth(columnWidth);
    // The closed box takes the height its style needs; the rest of the eight
    // lines' height is its drop-down part.
    commandList_->setMaxVisibleItems(std::max(1, (8 * h - commandList_->sizeHint().height()) / h));
    const int rightWidth = std::max(16 * w, UserListWidth(*userList_));
    userList_->setFixedWidth(rightWidth);
    userList_->setMinimumHeight(8 * h);
    edit_->setFixedHeight(lineHeight);
    eventLog_->setMinimumSize(10 * w, 3 * h);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(multiChannel_);
    // The command list's top is 2h + 10 pixels down, as the check box's is 15.
    column->addSpacing(std::max(0, 2 * h + 10 - kTopMargin - lineHeight));
    column->addWidget(commandList_);
    column->addStretch();

    auto* chat = new QWidget(splitter_);
    chat->setObjectName("Chat");
    auto* row = new QHBoxLayout(chat);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    row->addWidget(eventLog_, 1);
    row->addLayout(column);
    row->addWidget(userList_);

    auto* checks = new QWidget(splitter_);
    checks->setObjectName("Checks");
    auto* checksColumn = new QVBoxLayout(checks);
    checksColumn->setContentsMargins(0, 0, 0, 0);
    checksColumn->setSpacing(2);
    checksColumn->addWidget(checksHead_);
    checksColumn->addWidget(checksList_, 1);
    checks->setMinimumWidth(12 * w);

    splitter_->addWidget(chat);
    splitter_->addWidget(checks);
    splitter_->setHandleWidth(kGap);
    splitter_->setChildrenCollapsible(false);
    // Growing the window widens the log; the checks keep their width.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setSizes({X_SIZE, kChecksWidth * w});

    auto* console = new QWidget(this);
    console->setObjectName("Console");
    auto* grid = new QGridLayout(console);
    grid->setContentsMargins(w, kTopMargin, w, kGap);
    grid->setSpacing(kGap);
    grid->addWidget(splitter_, 0, 0);
    grid->addWidget(edit_, 1, 0);
    grid->setRowStretch(0, 1);
    setCentralWidget(console);
}

void MainWindow::showVerdict(std::string_view line, bool passed) {
    setWindowTitle(QString(kAppName) + (passed ? " -- passed" : " -- failed"));
    status_.say(line);
}

void MainWindow::showLogLineOf(QListWidgetItem* row) {
    const QString line = IsolateDirections(ToDisplay(ChecksPanel::LogLineOf(*row)));
    if (line.isEmpty())
        return;
    const QList<QListWidgetItem*> found = eventLog_->findItems(line, Qt::MatchExactly);
    if (found.isEmpty()) {
        status_.say("That line is no longer in the event log");
        return;
    }
    eventLog_->scrollToItem(found.back(), QAbstractItemView::PositionAtCenter);
}

void MainWindow::showScriptState() {
    const bool loggedIn = console_.botLoggedIn();
    runScript_->setEnabled(loggedIn);
    runScript_->setToolTip(loggedIn ? QString("Run a script file against the bot")
                                    : QString("A bot must be logged in to run a script"));
}

void MainWindow::showAtHome() {
    show();
    // The size asked for is the outer one; the frame is known once shown.
    const QSize frame = frameGeometry().size() - size();
    if (frame != QSize(0, 0))
        resize(X_SIZE - frame.width(), Y_SIZE - frame.height());
    setMinimumSize(size());
}

void MainWindow::bringToFront() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::chooseScript() {
    QFileDialog dialog(this, "Run script");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({"Scripts (*.txt)", "All files (*)"});
    // Wide enough for the columns of the detailed view (name, size, type, date).
    dialog.resize(std::max(dialog.sizeHint().width(), 100 * fontMetrics().averageCharWidth()),
                  std::max(dialog.sizeHint().height(), 28 * fontMetrics().height()));
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& file : dialog.selectedFiles())
            startScript(file);
}

void MainWindow::startScript(const QString& fileName) {
    // Named as the user would write it: relative to the working directory
    // when it lies inside it.
    const QString relative = QDir::current().relativeFilePath(fileName);
    const bool inside = !relative.startsWith("../") && relative != ".." &&
                        !QDir::isAbsolutePath(relative);
    const QByteArray name = QFile::encodeName(inside ? relative : fileName);
    console_.runScript(std::string(name.constData(), static_cast<std::size_t>(name.size())));
}

void MainWindow::chooseRecordingFile() {
    const std::string name = ChosenFileToWrite(this, "Record the session", "Scripts");
    if (name.empty())
        return;
    std::string error;
    std::unique_ptr<LineFile> file = CreateLineFile(name, error);
    if (file == nullptr) {
        status_.say("Unable to record to " + name + ": " + error);
        return;
    }
    recording_.start(std::move(file), name);
    status_.say("Recording to " + name);
    showRecordingState();
}

void MainWindow::stopRecording() {
    recording_.stop();
    status_.say("Recording stopped");
    showRecordingState();
}

void MainWindow::showRecordingState() {
    stopRecording_->setEnabled(recording_.recording());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (console_.mayClose())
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
    QMainWindow::mousePressEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        edit_->setFocus();
    QMainWindow::changeEvent(event);
}

void MainWindow::copyLog(bool all) {
    QStringList lines;
    for (int i = 0; i < eventLog_->count(); ++i)
        if (all || eventLog_->item(i)->isSelected())
            lines.append(eventLog_->item(i)->text());
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join('\n') + '\n');
}

void MainWindow::showLogMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction("&Copy", this, [this] { copyLog(false); })
        ->setEnabled(!eventLog_->selectedItems().isEmpty());
    menu.addAction("Copy &all", this, [this] { copyLog(true); });
    menu.addAction(saveLog_);
    menu.addAction("C&lear", this, [this] { eventLog_->clearLines(); });
    menu.exec(eventLog_->viewport()->mapToGlobal(at));
}

void MainWindow::saveLog() {
    const std::string name = ChosenFileToWrite(this, "Save log", "Logs");
    if (name.empty())
        return;
    std::string text;
    for (const std::string& line : chat_.runLog())
        text.append(line).push_back('\n');
    std::string error;
    if (WriteWholeFile(name, text, error))
        status_.say("Log saved to " + name);
    else
        status_.say("Unable to save the log to " + name + ": " + error);
}

bool MainWindow::scrollLogBy(const QKeyEvent& key) {
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    QAbstractSlider::SliderAction action;
    if (key.key() == Qt::Key_PageUp)
        action = QAbstractSlider::SliderPageStepSub;
    else if (key.key() == Qt::Key_PageDown)
        action = QAbstractSlider::SliderPageStepAdd;
    else if (ctrl && key.key() == Qt::Key_Home)
        action = QAbstractSlider::SliderToMinimum;
    else if (ctrl && key.key() == Qt::Key_End)
        action = QAbstractSlider::SliderToMaximum;
    else
        return false;
    eventLog_->verticalScrollBar()->triggerAction(action);
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress &&
        scrollLogBy(static_cast<const QKeyEvent&>(*event)))
        return true;
    // The console opens as a bot connects: while the window is active, the
    // keyboard goes to the edit line, as it does when the window becomes active.
    if (watched == edit_ && event->type() == QEvent::EnabledChange && edit_->isEnabled() &&
        isActiveWindow())
        edit_->setFocus();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    for (const QString& file : files)
        startScript(file);
}

} // namespace robotenv
