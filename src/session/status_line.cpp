/*
 * Keeps the last status text and script count, and passes each change on to every watcher, in the
 * order they were watched.
 */
#include "session/status_line.h"

#include <algorithm>

namespace robotenv {

void StatusLine::unwatch(StatusObserver& observer) {
    // Removes every entry of this watcher.
    std::erase(observers_, &observer);
}

void StatusLine::say(std::string_view text) {
    message_.assign(text);
    for (StatusObserver* o : observers_)
        o->said(text);
}

void StatusLine::clear() {
    message_.clear();
    for (StatusObserver* o : observers_)
        o->cleared();
}

void StatusLine::showRunningScripts(int count) {
    runningScripts_ = count;
    for (StatusObserver* o : observers_)
        o->runningScriptsChanged(count);
}

} // namespace robotenv
