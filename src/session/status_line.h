// The line at the foot of the console that tells the operator what came of
// what they just did, beside the number of scripts running. The window shows
// it in its status bar; headless, what it says goes to standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace robotenv {

class StatusObserver {
  public:
    virtual ~StatusObserver() = default;
    virtual void said(std::string_view /*text*/) {}
    virtual void cleared() {}
    virtual void runningScriptsChanged(int /*count*/) {}
};

class StatusLine {
  public:
    void watch(StatusObserver& observer) { observers_.push_back(&observer); }
    void unwatch(StatusObserver& observer);

    void say(std::string_view text);
    // What was said is no longer news.
    void clear();
    void showRunningScripts(int count);

    const std::string& message() const { return message_; }
    int runningScripts() const { return runningScripts_; }

  private:
    std::vector<StatusObserver*> observers_;
    std::string message_;
    int runningScripts_ = 0;
};

} // namespace robotenv
