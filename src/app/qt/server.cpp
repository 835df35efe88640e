/*
 * Builds the server's platform on the Qt event loop and plugs it into the link and the services.
 * Socket readiness flows from the watcher into PosixNet, and sends are gathered per loop turn and
 * flushed before the loop blocks. The fault-injecting wire sits between the link and the sockets.
 * The constructor fills in the link's and the services' pointers, and the destructor ends the
 * scripts and clears most of them again. closeBotConnection is the ending step: it logs and marks
 * in the transcript what the bot never read.
 */
#include "app/qt/server.h"

#include "commands/script/scenario.h"
#include "platform/single_instance.h"
#include "protocol/line_formats.h"
#include "protocol/transcript.h"
#include "session/bot_session.h"
#include "session/link.h"
#include "session/log.h"
#include "session/services.h"
#include "session/transmit.h"

#include <QAbstractEventDispatcher>

#include <random>
#include <string>

namespace robotenv {

// Members start in declaration order, so net_, clock_ and wireAlarm_ exist before wire_ takes
// them; without a seed in the options, each run draws one from std::random_device.
Server::Server(ScriptScope scope, StatusLine& status, EventLoop& loop, SingleInstance& instance,
               std::function<void()> onKnock, const Options& options, Transcript* transcript)
    : scope_(scope),
      watcher_([this](Socket s) { net_.onReadable(s); }, [this](Socket s) { net_.onWritable(s); }),
      antiIdle_([&link = scope.link] { Transmit(link, kAntiIdleLine); }),
      wireAlarm_([this] { wire_.ring(); }),
      wire_(net_, wireAlarm_, clock_, options.seed.value_or(std::random_device{}())),
      transcript_(transcript),
      scriptAlarm_([this] { scripts_.ring(); }), scripts_(scope, status, scriptAlarm_, clock_),
      loginAlarm_([&session = scope.session] { session.endUnloggedConnection(); }) {
    net_.setWatcher(&watcher_);
    // What a turn of the event loop sent goes out in one write per socket,
    // before the loop waits again: a burst of lines costs one write, a single
    // answer is not delayed.
    net_.setDeferred(true);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &flusher_, [this] { net_.flushDeferred(); });
    wire_.setRunFaults(options.net);
    Link& link = scope.link;
    link.net = &wire_;
    link.faults = &wire_;
    // Without a transcript, no recorder is made and wireTap is not touched.
    if (transcript != nullptr) {
        recorder_ = std::make_unique<WireRecorder>(wire_, *transcript);
        link.wireTap = recorder_.get();
    }
    link.antiIdleTimer = &antiIdle_;
    link.loginAlarm = &loginAlarm_;
    scope.services.scripts = &scripts_;
    scope.services.eventLoop = &loop;
    if (instance.knockSocket() >= 0) {
        knocks_ = std::make_unique<QSocketNotifier>(instance.knockSocket(), QSocketNotifier::Read);
        QObject::connect(knocks_.get(), &QSocketNotifier::activated,
                         [&instance, knocked = std::move(onKnock)] {
                             // onKnock runs only when takeKnocks reports knocks and the function
                             // is not empty.
                             if (instance.takeKnocks() && knocked)
                                 knocked();
                         });
    }
}

void Server::endAtDeadline(int seconds) {
    deadline_.setSingleShot(true);
    // The scope is copied into the lambda, but it holds references, so the deadline reaches the
    // same verdict, chat and services.
    QObject::connect(&deadline_, &QTimer::timeout, [scope = scope_, seconds] {
        EndAtDeadline(scope.verdict, scope.chat, scope.services, seconds);
    });
    deadline_.start(std::chrono::seconds(seconds));
}

namespace {

// 5494 as "5,494".
std::string Grouped(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 5494, which has four digits, a comma goes before index 1 because 4 - 1 = 3 divides
        // by 3, giving 5,494.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// 1225162 bytes as "1.2 MB".
std::string Size(std::size_t bytes) {
    if (bytes < 1000)
        return Grouped(bytes) + (bytes == 1 ? " byte" : " bytes");
    // Decimal units: 1225162 / 1e6 gives 1.2 MB, and 1500 / 1e3 gives 1.5 KB.
    const bool mega = bytes >= 1000 * 1000;
    return FormatLine("%.1f %s", static_cast<double>(bytes) / (mega ? 1e6 : 1e3),
                      mega ? "MB" : "KB");
}

} // namespace

void Server::closeBotConnection() {
    Link& link = scope_.link;
    // The server ends: a bot that comes back while its last texts go out is
    // refused at once, not taken into the queue and reset when the server is
    // gone.
    if (link.listenSocket != INVALID_SOCKET) {
        net_.close(link.listenSocket);
        link.listenSocket = INVALID_SOCKET;
    }
    if (link.botSocket == INVALID_SOCKET)
        return;
    // Lines the wire still holds back are passed on first, so the final send includes them.
    wire_.handOnAll();
    const PosixNet::Unsent left = net_.sendAndClose(link.botSocket, kEndWait);
    link.botSocket = INVALID_SOCKET;
    // Everything went out within kEndWait, so there is nothing to log.
    if (left.bytes == 0)
        return;
    const std::string notSent = Grouped(left.lines) + (left.lines == 1 ? " line (" : " lines (") +
                                Size(left.bytes) + ") not sent: the bot did not read them";
    LogConnectionClosed(scope_.chat, link, notSent);
    if (transcript_ != nullptr)
        transcript_->wireMark(notSent);
}

Server::~Server() {
    scripts_.endAll();
    wire_.handOnAll();
    // Cleared so that the link and the services keep no pointer to members about to be destroyed.
    scope_.services.scripts = nullptr;
    scope_.services.eventLoop = nullptr;
    scope_.link.faults = nullptr;
    scope_.link.wireTap = nullptr;
    scope_.link.loginAlarm = nullptr;
}

} // namespace robotenv
