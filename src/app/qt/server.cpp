#include "app/qt/server.h"

#include "commands/script/scenario.h"
#include "platform/single_instance.h"
#include "protocol/transcript.h"
#include "session/context.h"
#include "session/window.h"

#include <QAbstractEventDispatcher>

namespace robotenv {

Server::Server(Context& ctx, SingleInstance& instance, std::function<void()> onKnock,
               Transcript* transcript)
    : ctx_(ctx),
      watcher_([this](Socket s) { net_.onReadable(s); }, [this](Socket s) { net_.onWritable(s); }),
      antiIdle_([&ctx] { OnAntiIdleTimer(ctx); }),
      scriptAlarm_([this] { scripts_.ring(); }), scripts_(ctx, scriptAlarm_, clock_) {
    net_.setWatcher(&watcher_);
    // What a turn of the event loop sent goes out in one write per socket,
    // before the loop waits again: a burst of lines costs one write, a single
    // answer is not delayed.
    net_.setDeferred(true);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &flusher_, [this] { net_.flushDeferred(); });
    ctx.net = &net_;
    ctx.wireTap = transcript;
    ctx.antiIdleTimer = &antiIdle_;
    ctx.scripts = &scripts_;
    ctx.eventLoop = &loop_;
    if (instance.knockSocket() >= 0) {
        knocks_ = std::make_unique<QSocketNotifier>(instance.knockSocket(), QSocketNotifier::Read);
        QObject::connect(knocks_.get(), &QSocketNotifier::activated,
                         [&instance, knocked = std::move(onKnock)] {
                             if (instance.takeKnocks() && knocked)
                                 knocked();
                         });
    }
}

void Server::endAtDeadline(int seconds) {
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout,
                     [&ctx = ctx_, seconds] { EndAtDeadline(ctx, seconds); });
    deadline_.start(std::chrono::seconds(seconds));
}

Server::~Server() {
    scripts_.endAll();
    ctx_.scripts = nullptr;
    ctx_.eventLoop = nullptr;
}

} // namespace robotenv
