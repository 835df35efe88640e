/*
 * Folds records into counts and bounded lists. A begun check is appended, and its end replaces
 * that entry and counts it as passed or failed; only the newest kKept errors are kept.
 */
#include "session/run_tally.h"

namespace robotenv {

namespace {

template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
// The deduction guide lets Overloaded{...} take its lambdas' types, giving std::visit one handler
// per record kind.
template <class... F> Overloaded(F...) -> Overloaded<F...>;

} // namespace

void RunTally::take(const RunRecord& record) {
    std::visit(Overloaded{
                   [this](const ListeningRecord& r) { listening_ = r; },
                   [this](const SettingsRecord& r) { settings_ = r; },
                   [this](const ConnectionRecord&) { connected_ = true; },
                   [this](const LoginRecord&) { hadLogin_ = true; },
                   [this](const ConnectionEndRecord&) { connected_ = false; },
                   [this](const CheckRecord& r) { takeCheck(r); },
                   [this](const ErrorRecord& r) {
                       ++errorCount_;
                       errors_.push_back(r);
                       // errorCount_ keeps growing after the oldest entries are dropped.
                       if (errors_.size() > kKept)
                           errors_.pop_front();
                   },
                   [this](const VerdictRecord& r) {
                       // Only the first verdict counts, as only one is given.
                       if (verdict_)
                           return;
                       verdict_ = r;
                       // A snapshot of the connection flag, kept apart from connected_, which
                       // later records still change.
                       connectedAtVerdict_ = connected_;
                   },
                   [this](const EndRecord& r) { end_ = r; },
               },
               record);
}

void RunTally::takeCheck(const CheckRecord& check) {
    if (!check.ended) {
        ++begun_;
        checks_.push_back(check);
        // Only ended checks are let go; those still waiting are few.
        while (checks_.size() > kKept && checks_.front().ended)
            checks_.pop_front();
        return;
    }
    // The search runs from the newest back by id. An end whose begin is no longer in the list, or
    // a second end of one check, changes no count.
    for (auto it = checks_.rbegin(); it != checks_.rend(); ++it) {
        if (it->id != check.id)
            continue;
        if (it->ended)
            return;
        *it = check;
        ++(check.passed ? passed_ : failed_);
        return;
    }
}

} // namespace robotenv
