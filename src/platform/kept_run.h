// Running a supervisor's work in a child of this process, which stays to see
// it end: killed outright, this process takes its children's children down
// with it, since the work gets SIGTERM when it goes and ends them as at any
// end; and should the work itself be killed outright, what it left is ended
// here.
#pragma once

#include <functional>

namespace robotenv {

// Runs `work` so, and ends with its status (128 and the signal's number when
// a signal ended it). SIGINT, SIGTERM, SIGHUP and SIGQUIT sent to this
// process are handed on to the work.
int RunKept(const std::function<int()>& work);

} // namespace robotenv
